/*
 * Fills textures by calling a generator for every texel of every level. For a level, levelLayout
 * finds the description and channel masks, the level (or one cube face of it) is locked, fillLevel
 * walks its texels and packs the colours, and the lock is released. An error stops the work at
 * once, and levels or faces filled before it keep their new contents.
 */
#include "platform/gfx/texture/TextureFill.h"

#include "platform/gfx/texture/PixelCodec.h"

namespace qm::gfx {

namespace {

// Calls `texel(x, y, u, v, du, dv)` for every texel of a locked level, writing what it answers.
template <typename TexelFn>
void fillLevel(const PixelLayout& layout, const SurfaceDesc& desc, const LockedRect& rect, TexelFn texel)
{
    // The texel size is a fraction of this level, so it doubles each time the level's width or
    // height halves.
    const float du = 1.0f / static_cast<float>(desc.width);
    const float dv = 1.0f / static_cast<float>(desc.height);
    auto* bits = static_cast<std::uint8_t*>(rect.bits);
    for (std::uint32_t y = 0; y < desc.height; ++y)
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            // The half moves the sample to the texel's centre: a width of 4 gives u = 0.125,
            // 0.375, 0.625 and 0.875, never 0 or 1.
            const float u = (static_cast<float>(x) + 0.5f) * du;
            const float v = (static_cast<float>(y) + 0.5f) * dv;
            PixelCodec::write(layout, texel(u, v, du, dv),
                              bits + static_cast<std::ptrdiff_t>(y) * rect.pitch + x * layout.bytes);
        }
}

// The level's description and plain layout; NOTAVAILABLE for formats without one.
template <typename AnyTexture>
Result levelLayout(const AnyTexture& texture, std::uint32_t level, SurfaceDesc& desc, const PixelLayout*& layout)
{
    // Runs before the lock, so a format without a plain layout is refused with nothing left to
    // unlock.
    if (const Result r = texture.getLevelDesc(level, desc); failed(r))
        return r;
    layout = PixelCodec::layout(desc.format);
    return layout ? Result::Ok : Result::NotAvailable;
}

} // namespace

Result TextureFill::fillTexture(Texture& texture, const TextureFillFunction& fill)
{
    for (std::uint32_t level = 0; level < texture.levelCount(); ++level) {
        SurfaceDesc desc;
        const PixelLayout* layout = nullptr;
        if (const Result r = levelLayout(texture, level, desc, layout); failed(r))
            return r;
        LockedRect rect;
        if (const Result r = texture.lockRect(level, rect, nullptr, 0); failed(r))
            return r;
        // Packs the four numbers into the two arrays that the generator's signature takes; they
        // live only for the call, so a generator must not keep the pointers.
        fillLevel(*layout, desc, rect, [&](float u, float v, float du, float dv) {
            const float coord[2] = {u, v};
            const float size[2] = {du, dv};
            return fill(coord, size);
        });
        texture.unlockRect(level);
    }
    return Result::Ok;
}

// Maps u and v from 0..1 to -1..1 and places them on the face's plane of a cube reaching from -1
// to 1. On the four side faces v grows downwards, so y is -t. The direction is not normalised: on
// PositiveX, u = 0.75 and v = 0.5 give s = 0.5, t = 0 and (1, 0, -0.5).
Vector3 TextureFill::cubeDirection(CubeFace face, float u, float v)
{
    const float s = 2.0f * u - 1.0f;
    const float t = 2.0f * v - 1.0f;
    switch (face) {
    case CubeFace::PositiveX: return {1.0f, -t, -s};
    case CubeFace::NegativeX: return {-1.0f, -t, s};
    case CubeFace::PositiveY: return {s, 1.0f, t};
    case CubeFace::NegativeY: return {s, -1.0f, -t};
    case CubeFace::PositiveZ: return {s, -t, 1.0f};
    case CubeFace::NegativeZ: return {-s, -t, -1.0f};
    }
    return {};
}

Result TextureFill::fillCubeTexture(CubeTexture& texture, const CubeFillFunction& fill)
{
    for (std::uint32_t level = 0; level < texture.levelCount(); ++level) {
        SurfaceDesc desc;
        const PixelLayout* layout = nullptr;
        if (const Result r = levelLayout(texture, level, desc, layout); failed(r))
            return r;
        // The six faces share the level's description and layout, but each is locked on its own.
        // The cast needs the CubeFace values to run from 0 to 5.
        for (std::uint32_t f = 0; f < 6; ++f) {
            const auto face = static_cast<CubeFace>(f);
            LockedRect rect;
            if (const Result r = texture.lockRect(face, level, rect, nullptr, 0); failed(r))
                return r;
            // A face spans 2 units in direction space, hence the doubled size: a face 4 texels
            // wide has steps of 0.5.
            fillLevel(*layout, desc, rect, [&](float u, float v, float du, float dv) {
                return fill(cubeDirection(face, u, v), Vector3{2.0f * du, 2.0f * dv, 0.0f});
            });
            texture.unlockRect(face, level);
        }
    }
    return Result::Ok;
}

} // namespace qm::gfx
