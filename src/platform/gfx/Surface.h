#pragma once

#include <cstdint>

#include "platform/gfx/Records.h"
#include "platform/gfx/Resource.h"
#include "platform/gfx/Result.h"

namespace qm::gfx {

// A two-dimensional image: a texture level, a render target, a depth buffer or the back buffer.
class Surface : public Resource {
public:
    virtual SurfaceDesc desc() const = 0;
    virtual Result lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags) = 0;
    virtual Result unlockRect() = 0;
};

} // namespace qm::gfx
