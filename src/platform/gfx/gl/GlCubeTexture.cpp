/*
 * Forwards cube texture calls to the shared level store, turning the face into the store's first
 * index. The store does the work and its result is returned unchanged, so the rules for levels and
 * locks are the same as there.
 */
#include "platform/gfx/gl/GlCubeTexture.h"

namespace qm::gfx {

Result GlCubeTexture::getLevelDesc(std::uint32_t level, SurfaceDesc& out) const
{
    return levels_->levelDesc(level, out);
}

Result GlCubeTexture::getCubeMapSurface(CubeFace face, std::uint32_t level, Surface*& out)
{
    return levels_->surfaceAt(static_cast<std::uint32_t>(face), level, out);
}

Result GlCubeTexture::lockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                               std::uint32_t flags)
{
    return levels_->lockRect(static_cast<std::uint32_t>(face), level, out, rect, flags);
}

Result GlCubeTexture::unlockRect(CubeFace face, std::uint32_t level)
{
    return levels_->unlockRect(static_cast<std::uint32_t>(face), level);
}

} // namespace qm::gfx
