#pragma once

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/recording/AdapterDescription.h"

#include <cstdint>
#include <memory>

namespace qm {
class AppPaths;
class RenderCore;
class RenderDevice;
namespace gfx {
class RecordingFactory;
class Transcript;
} // namespace gfx
} // namespace qm

namespace qm::bench {

// The render device and core on the recording backend, as the program makes them, at the
// given detail level or, with kGameDefaults, with the video settings the game's set-up
// gives the card on a first run. `wrap`, when given, wraps the backend's factory. With
// `shaders`, the shader package beside that path table's program is attached as the
// program attaches it.
class RecordingGraphics {
public:
    using Wrap = std::unique_ptr<gfx::DeviceFactory> (*)(std::unique_ptr<gfx::DeviceFactory>);
    static constexpr int32_t kGameDefaults = -1;

    RecordingGraphics(const gfx::AdapterDescription& adapter, int32_t details, Wrap wrap = nullptr,
                      AppPaths* shaders = nullptr);
    ~RecordingGraphics();

    gfx::Device& device();
    gfx::Transcript& transcript();
    // Triangles of the triangle-list draws recorded since the transcript was last cleared;
    // clears it.
    int64_t takeTrianglesDrawn();

    gfx::RecordingFactory* factory = nullptr;
    std::unique_ptr<RenderDevice> render;
    std::unique_ptr<RenderCore> core;
    int32_t details = 0; // as the device was made
    bool ok = false;
};

} // namespace qm::bench
