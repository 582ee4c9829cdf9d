#pragma once

#include <cstdint>

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/Result.h"

namespace qm::gfx {

class Surface;

class Texture : public BaseTexture {
public:
    virtual Result getLevelDesc(std::uint32_t level, SurfaceDesc& out) const = 0;
    // The surface stays owned by the texture and lives as long as it.
    virtual Result getSurfaceLevel(std::uint32_t level, Surface*& out) = 0;
    virtual Result lockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) = 0;
    virtual Result unlockRect(std::uint32_t level) = 0;
};

} // namespace qm::gfx
