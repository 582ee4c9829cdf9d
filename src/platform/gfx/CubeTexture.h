#pragma once

#include <cstdint>

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/Result.h"

namespace qm::gfx {

class Surface;

class CubeTexture : public BaseTexture {
public:
    virtual Result getLevelDesc(std::uint32_t level, SurfaceDesc& out) const = 0;
    // The surface stays owned by the texture and lives as long as it.
    virtual Result getCubeMapSurface(CubeFace face, std::uint32_t level, Surface*& out) = 0;
    virtual Result lockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                            std::uint32_t flags) = 0;
    virtual Result unlockRect(CubeFace face, std::uint32_t level) = 0;
};

} // namespace qm::gfx
