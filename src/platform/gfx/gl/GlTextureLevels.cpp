/*
 * Creates one GL texture and a surface for each of its faces and levels, then routes level calls
 * to the right surface. The surfaces refer to the texture without owning it; this class deletes
 * it.
 */
#include "platform/gfx/gl/GlTextureLevels.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>

namespace qm::gfx {

// Counts halvings of the longer edge down to 1: 256x64 takes eight, which with the top level makes
// 9.
std::uint32_t GlTextureLevels::fullChain(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t levels = 1;
    for (std::uint32_t edge = std::max(width, height); edge > 1; edge >>= 1)
        ++levels;
    return levels;
}

GlTextureLevels::GlTextureLevels(std::shared_ptr<GlCore> core, const SurfaceDesc& top, std::uint32_t levels, bool cube)
    : core_(std::move(core)), levels_(levels ? levels : fullChain(top.width, top.height)), cube_(cube), pool_(top.pool)
{
    texture_ = GlSurface::createTexture(*core_, top.format, top.width, top.height, levels_, cube);
    // On failure levels_ keeps its count while surfaces_ stays empty, so valid() must be checked
    // before a surface is asked for.
    if (!texture_)
        return;
    // Surfaces of default-pool textures are GL's alone unless they may be locked (dynamic).
    const bool lockable = top.pool != Pool::Default || (top.usage & usage::Dynamic);
    for (std::uint32_t face = 0; face < (cube ? 6u : 1u); ++face) {
        // Levels run inside faces; surface() depends on this order.
        for (std::uint32_t level = 0; level < levels_; ++level) {
            SurfaceDesc d = top;
            d.type = ResourceType::Surface;
            d.width = std::max(top.width >> level, 1u);
            d.height = std::max(top.height >> level, 1u);
            const GlImage image{texture_, cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, level, 0};
            surfaces_.push_back(std::make_unique<GlSurface>(core_, d, image, lockable, false));
        }
    }
}

GlTextureLevels::~GlTextureLevels()
{
    // The surfaces go first, while the texture name they carry still exists.
    surfaces_.clear();
    if (texture_)
        glDeleteTextures(1, &texture_);
}

GlSurface* GlTextureLevels::surface(std::uint32_t face, std::uint32_t level) const
{
    if (level >= levels_ || face >= (cube_ ? 6u : 1u))
        return nullptr;
    // With 4 levels, face 2 level 1 is entry 2 * 4 + 1 = 9.
    return surfaces_[face * levels_ + level].get();
}

Result GlTextureLevels::levelDesc(std::uint32_t level, SurfaceDesc& out) const
{
    const GlSurface* s = surface(0, level);
    if (!s)
        return Result::InvalidCall;
    out = s->desc();
    return Result::Ok;
}

Result GlTextureLevels::surfaceAt(std::uint32_t face, std::uint32_t level, Surface*& out) const
{
    // `out` is overwritten on failure too, with null.
    out = surface(face, level);
    return out ? Result::Ok : Result::InvalidCall;
}

Result GlTextureLevels::lockRect(std::uint32_t face, std::uint32_t level, LockedRect& out, const Rect* rect,
                                 std::uint32_t flags) const
{
    GlSurface* s = surface(face, level);
    return s ? s->lockRect(out, rect, flags) : Result::InvalidCall;
}

Result GlTextureLevels::unlockRect(std::uint32_t face, std::uint32_t level) const
{
    GlSurface* s = surface(face, level);
    return s ? s->unlockRect() : Result::InvalidCall;
}

} // namespace qm::gfx
