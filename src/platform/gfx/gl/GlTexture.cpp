/*
 * Answers the calls of a flat texture by passing them to its GlTextureLevels as face 0; level
 * checks and InvalidCall results come from there.
 */
#include "platform/gfx/gl/GlTexture.h"

namespace qm::gfx {

Result GlTexture::getLevelDesc(std::uint32_t level, SurfaceDesc& out) const
{
    return levels_->levelDesc(level, out);
}

Result GlTexture::getSurfaceLevel(std::uint32_t level, Surface*& out)
{
    return levels_->surfaceAt(0, level, out);
}

Result GlTexture::lockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags)
{
    return levels_->lockRect(0, level, out, rect, flags);
}

Result GlTexture::unlockRect(std::uint32_t level)
{
    return levels_->unlockRect(0, level);
}

} // namespace qm::gfx
