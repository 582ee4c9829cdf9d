#pragma once

#include <cstdint>

#include "platform/gfx/Caps.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/Result.h"

namespace qm::gfx {

// The argument checks both backends share, so a call a real device refuses is refused alike
// whichever backend runs.
class CallRules {
public:
    // Point, spot and directional lights only.
    static Result light(const Light& light);
    // Dynamic, render-target and depth-stencil textures live in the default pool (dynamic ones
    // also in system memory).
    static Result texturePool(std::uint32_t usage, Pool pool);
    // A stretch copy: two different default-pool colour surfaces, rectangles inside them, one
    // format or the X8R8G8B8/A8R8G8B8 pair, and a render-target destination unless both are
    // plain surfaces.
    static Result stretch(const SurfaceDesc& from, const Rect& sourceRect, const SurfaceDesc& to, const Rect& destRect,
                          bool sameSurface);
    // A copy of a render target into a system-memory surface of its size and format.
    static Result renderTargetData(const SurfaceDesc& from, const SurfaceDesc& to);
    // A back buffer is no wider or higher than the largest surface a card of the API makes;
    // OutOfVideoMemory when it is.
    static Result backBufferSize(std::uint32_t width, std::uint32_t height);
    // A back buffer and its depth buffer fit in `videoMemory` bytes; OutOfVideoMemory when not.
    static Result backBufferMemory(std::uint32_t width, std::uint32_t height, std::uint64_t videoMemory);
    // A shader of that version token runs on the card: its model is at most the caps' one
    // (any vertex model when vertex processing runs in software).
    static Result shaderModel(std::uint32_t versionToken, const Caps& caps, bool softwareVertexProcessing);
    // The whole surface.
    static Rect whole(const SurfaceDesc& desc);
    // Non-empty and inside the surface.
    static bool inside(const Rect& r, const SurfaceDesc& desc);
};

} // namespace qm::gfx
