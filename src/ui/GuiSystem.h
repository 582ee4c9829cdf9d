#pragma once

namespace qm {

struct FrameTimeStep;

// The GUI system of the render core: the still-frame overlay, the console and
// the text-entry box. Seam: ticks without items (header-only, so that the render
// core can hold it before the user interface is built).
class GuiSystem {
public:
    static void tick(const FrameTimeStep&, GuiSystem&) {}
};

} // namespace qm
