#pragma once

#include <cstdint>
#include <functional>

namespace qm {

namespace gfx {
class Device;
struct FormatSupport;
} // namespace gfx

class FilePackageData;
class DXTextureHandler;

// What texture creation reads from the rest of the renderer: the device, the packages,
// the current video settings row and the loading progress. The render core fills it.
struct TextureEnvironment {
    gfx::Device* device = nullptr;
    const gfx::FormatSupport* formats = nullptr; // null: every format counts as supported
    FilePackageData* database = nullptr;

    int32_t details = 2;
    int32_t quality = 1;
    int32_t horizontalResolution = 1024;
    bool resourceLog = false;

    // Loading progress (stage, fraction); unset: not reported.
    std::function<void(int32_t, float)> progress;
    // Movies played into textures; unset: no movie can be opened.
    std::function<bool(DXTextureHandler&, bool loop)> pushMovie;
    std::function<void(DXTextureHandler&)> popMovie;
    // A movie played once, opened at once so that its frame size is known; and whether the
    // handler's movie still plays.
    std::function<bool(DXTextureHandler&)> openMovie;
    std::function<bool(const DXTextureHandler&)> moviePlaying;

    // The quality TextureHandle::allocateDefault uses.
    int32_t defaultQuality() const { return horizontalResolution < 800 ? 0 : quality; }
};

} // namespace qm
