#pragma once

#include "ui/StillFrameData.h"

#include <cstdint>

namespace qm {

struct FrameTimeStep;

// The GUI system of the render core: the still-frame overlay, the console and the text-entry
// box. Header-only, so that the render core below this folder can hold it.
class GuiSystem {
public:
    static constexpr uint32_t kConstructed = 0x1;
    static constexpr uint32_t kVertexBuffer = 0x2;   // the shared still-frame vertex buffer exists
    static constexpr uint32_t kDeviceRestored = 0x4; // the still frames' device resources exist

    static void tick(const FrameTimeStep&, GuiSystem&) {}

    uint32_t flags = kConstructed;
    StillFrameData stillFrames;
};

} // namespace qm
