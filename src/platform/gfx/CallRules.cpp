/*
 * Decides whether the arguments of a device call are acceptable and gives the matching result
 * code, without touching a device. Each rule depends only on what it is passed, such as
 * descriptors, rectangles, caps and sizes. The stretch rule builds on the format and usage tests
 * at the top and on inside.
 */
#include "platform/gfx/CallRules.h"

namespace qm::gfx {

namespace {

bool plain(const SurfaceDesc& d)
{
    return (d.usage & (usage::RenderTarget | usage::DepthStencil)) == 0;
}

// The two formats share one layout and differ only in whether the top byte is alpha, so either may
// be copied to the other.
bool convertible(Format a, Format b)
{
    auto xrgb = [](Format f) { return f == Format::A8R8G8B8 || f == Format::X8R8G8B8; };
    return a == b || (xrgb(a) && xrgb(b));
}

// Block-compressed formats have a block edge above 1 and fail here, as do depth formats.
bool colorFormat(Format f)
{
    const FormatLayout layout = formatLayout(f);
    return layout.blockEdge == 1 && layout.blockBytes > 0 && !isDepthFormat(f);
}

} // namespace

Result CallRules::light(const Light& light)
{
    const auto type = static_cast<std::uint32_t>(light.type);
    return type >= 1 && type <= 3 ? Result::Ok : Result::InvalidCall;
}

Result CallRules::texturePool(std::uint32_t usage, Pool pool)
{
    if ((usage & usage::Dynamic) && pool == Pool::Managed)
        return Result::InvalidCall;
    if ((usage & (usage::RenderTarget | usage::DepthStencil)) && pool != Pool::Default)
        return Result::InvalidCall;
    return Result::Ok;
}

// A high word of 0xFFFF marks a pixel shader. Software vertex processing lifts the card's limit
// for vertex shaders only.
Result CallRules::shaderModel(std::uint32_t versionToken, const Caps& caps, bool softwareVertexProcessing)
{
    const bool pixel = (versionToken >> 16) == 0xFFFF;
    if (!pixel && softwareVertexProcessing)
        return Result::Ok;
    const std::uint32_t supported = pixel ? caps.pixelShaderVersion : caps.vertexShaderVersion;
    // Drops the high word and ranks by major, then minor: 2.0 gives 512 and 1.4 gives 260, so a
    // 2.0 card accepts a 1.4 shader.
    const auto model = [](std::uint32_t v) { return shaderMajor(v) * 256 + shaderMinor(v); };
    return model(versionToken) <= model(supported) ? Result::Ok : Result::InvalidCall;
}

Rect CallRules::whole(const SurfaceDesc& desc)
{
    return Rect{0, 0, static_cast<std::int32_t>(desc.width), static_cast<std::int32_t>(desc.height)};
}

// Right and bottom are exclusive: on a 640 by 480 surface right may be 640 but not 641. Empty and
// flipped rectangles fail.
bool CallRules::inside(const Rect& r, const SurfaceDesc& desc)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom
        && static_cast<std::int64_t>(r.right) <= desc.width && static_cast<std::int64_t>(r.bottom) <= desc.height;
}

Result CallRules::stretch(const SurfaceDesc& from, const Rect& sourceRect, const SurfaceDesc& to, const Rect& destRect,
                          bool sameSurface)
{
    if (sameSurface || from.pool != Pool::Default || to.pool != Pool::Default)
        return Result::InvalidCall;
    if (!colorFormat(from.format) || !colorFormat(to.format) || !convertible(from.format, to.format))
        return Result::InvalidCall;
    // A destination that is not a render target is accepted only between two plain surfaces, so
    // copying a render target into a plain surface fails.
    if (!(to.usage & usage::RenderTarget) && !(plain(from) && plain(to)))
        return Result::InvalidCall;
    return inside(sourceRect, from) && inside(destRect, to) ? Result::Ok : Result::InvalidCall;
}

Result CallRules::renderTargetData(const SurfaceDesc& from, const SurfaceDesc& to)
{
    const bool ok = (from.usage & usage::RenderTarget) && to.pool == Pool::SystemMem && from.format == to.format
        && from.width == to.width && from.height == to.height;
    return ok ? Result::Ok : Result::InvalidCall;
}

Result CallRules::backBufferSize(std::uint32_t width, std::uint32_t height)
{
    constexpr std::uint32_t kLargestSurface = 16384;
    return width <= kLargestSurface && height <= kLargestSurface ? Result::Ok : Result::OutOfVideoMemory;
}

// Widening before the multiplication keeps the product from wrapping at 32 bits. A size of 1024 by
// 768 needs 786432 * 8 = 6291456 bytes.
Result CallRules::backBufferMemory(std::uint32_t width, std::uint32_t height, std::uint64_t videoMemory)
{
    // Four bytes a pixel for the colour and as many for depth, the largest formats either takes.
    const std::uint64_t bytes = std::uint64_t{width} * height * 8;
    return bytes <= videoMemory ? Result::Ok : Result::OutOfVideoMemory;
}

} // namespace qm::gfx
