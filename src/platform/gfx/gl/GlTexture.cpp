#include "platform/gfx/gl/GlTexture.h"

namespace qm::gfx {

namespace {

Result levelDesc(const GlTextureLevels& levels, std::uint32_t level, SurfaceDesc& out)
{
    const GlSurface* s = levels.surface(0, level);
    if (!s)
        return Result::InvalidCall;
    out = s->desc();
    return Result::Ok;
}

Result surfaceOf(const GlTextureLevels& levels, std::uint32_t face, std::uint32_t level, Surface*& out)
{
    out = levels.surface(face, level);
    return out ? Result::Ok : Result::InvalidCall;
}

Result lockOf(const GlTextureLevels& levels, std::uint32_t face, std::uint32_t level, LockedRect& out,
              const Rect* rect, std::uint32_t flags)
{
    GlSurface* s = levels.surface(face, level);
    return s ? s->lockRect(out, rect, flags) : Result::InvalidCall;
}

Result unlockOf(const GlTextureLevels& levels, std::uint32_t face, std::uint32_t level)
{
    GlSurface* s = levels.surface(face, level);
    return s ? s->unlockRect() : Result::InvalidCall;
}

} // namespace

Pool GlTexture::pool() const
{
    return levels_->surface(0, 0)->pool();
}

Result GlTexture::getLevelDesc(std::uint32_t level, SurfaceDesc& out) const
{
    return levelDesc(*levels_, level, out);
}

Result GlTexture::getSurfaceLevel(std::uint32_t level, Surface*& out)
{
    return surfaceOf(*levels_, 0, level, out);
}

Result GlTexture::lockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags)
{
    return lockOf(*levels_, 0, level, out, rect, flags);
}

Result GlTexture::unlockRect(std::uint32_t level)
{
    return unlockOf(*levels_, 0, level);
}

Pool GlCubeTexture::pool() const
{
    return levels_->surface(0, 0)->pool();
}

Result GlCubeTexture::getLevelDesc(std::uint32_t level, SurfaceDesc& out) const
{
    return levelDesc(*levels_, level, out);
}

Result GlCubeTexture::getCubeMapSurface(CubeFace face, std::uint32_t level, Surface*& out)
{
    return surfaceOf(*levels_, static_cast<std::uint32_t>(face), level, out);
}

Result GlCubeTexture::lockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                               std::uint32_t flags)
{
    return lockOf(*levels_, static_cast<std::uint32_t>(face), level, out, rect, flags);
}

Result GlCubeTexture::unlockRect(CubeFace face, std::uint32_t level)
{
    return unlockOf(*levels_, static_cast<std::uint32_t>(face), level);
}

} // namespace qm::gfx
