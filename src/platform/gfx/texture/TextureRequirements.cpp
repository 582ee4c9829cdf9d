/*
 * Fits a requested 2D or cube texture to the device's caps. The size is settled first, then the
 * level count, since a full chain depends on the final size, and last the format, which is tried
 * against FormatSupport through a table of substitutes. Results are worked out in locals and
 * written back through the pointers at the end, so a failed call leaves the caller's request as it
 * was.
 */
#include "platform/gfx/texture/TextureRequirements.h"

#include <algorithm>
#include <bit>
#include <initializer_list>

#include "platform/gfx/texture/TextureTypes.h"

namespace qm::gfx {

namespace {

constexpr std::uint32_t kDefaultEdge = 256;

struct Substitutes {
    Format format;
    std::initializer_list<Format> candidates; // in order of preference, the format itself first
};

const Substitutes kSubstitutes[] = {
    {Format::A8R8G8B8, {Format::A8R8G8B8, Format::A4R4G4B4, Format::A1R5G5B5}},
    {Format::X8R8G8B8, {Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5, Format::X1R5G5B5}},
    {Format::R8G8B8, {Format::R8G8B8, Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5}},
    {Format::R5G6B5, {Format::R5G6B5, Format::X1R5G5B5, Format::X8R8G8B8, Format::A8R8G8B8}},
    {Format::X1R5G5B5, {Format::X1R5G5B5, Format::R5G6B5, Format::A1R5G5B5, Format::X8R8G8B8, Format::A8R8G8B8}},
    {Format::A1R5G5B5, {Format::A1R5G5B5, Format::A4R4G4B4, Format::A8R8G8B8}},
    {Format::A4R4G4B4, {Format::A4R4G4B4, Format::A8R8G8B8, Format::A1R5G5B5}},
    {Format::L8, {Format::L8, Format::A8L8, Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5}},
    {Format::A8, {Format::A8, Format::A8L8, Format::A8R8G8B8, Format::A4R4G4B4}},
    {Format::A8L8, {Format::A8L8, Format::A8R8G8B8, Format::A4R4G4B4}},
    {Format::DXT1, {Format::DXT1, Format::A8R8G8B8, Format::A1R5G5B5}},
    {Format::DXT2, {Format::DXT2, Format::A8R8G8B8, Format::A4R4G4B4}},
    {Format::DXT3, {Format::DXT3, Format::A8R8G8B8, Format::A4R4G4B4}},
    {Format::DXT4, {Format::DXT4, Format::A8R8G8B8, Format::A4R4G4B4}},
    {Format::DXT5, {Format::DXT5, Format::A8R8G8B8, Format::A4R4G4B4}},
    {Format::A16B16G16R16F, {Format::A16B16G16R16F, Format::A32B32G32R32F, Format::A16B16G16R16, Format::A8R8G8B8}},
};

// Zero counts as "not given" here, like the two default markers, so an edge of 0 is replaced
// rather than rejected.
bool isDefault(std::uint32_t v)
{
    return v == 0 || v == texdefault::Default || v == texdefault::DefaultNonPow2;
}

// With pow2 the edge is rounded up and then halved until it fits, so it stays a power of two: 300
// becomes 512, and under a maximum of 256 it becomes 256. Without pow2 it is cut to max itself. A
// max of 0 sets no limit, and the result is at least 1.
std::uint32_t clampEdge(std::uint32_t edge, std::uint32_t max, bool pow2)
{
    if (pow2)
        edge = std::bit_ceil(edge);
    while (max > 0 && edge > max)
        edge = pow2 ? edge / 2 : max;
    return std::max(1u, edge);
}

// The conditional cap lifts the power-of-two rule for single-level textures.
bool wantsPow2(const Caps& caps, std::uint32_t pow2Bit, std::uint32_t levels)
{
    const bool conditional = (caps.textureCaps & texturecaps::NonPow2Conditional) && levels == 1;
    return (caps.textureCaps & pow2Bit) && !conditional;
}

// Needs the final size: 256x256 has a chain of 9 levels, so a request for 12 gives 9 and a request
// for 3 stays 3.
std::uint32_t adjustLevels(std::uint32_t levels, std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t chain = fullMipChain(width, height);
    return levels == 0 || levels == texdefault::Default || levels > chain ? chain : levels;
}

template <typename T>
void store(T* out, T value)
{
    if (out)
        *out = value;
}

} // namespace

Result TextureRequirements::pickFormat(const FormatSupport& formats, std::uint32_t usage, ResourceType type,
                                       Format& format)
{
    const Format wanted = format == Format::Unknown || format == texdefault::FormatFromFile ? Format::A8R8G8B8 : format;
    const auto it = std::find_if(std::begin(kSubstitutes), std::end(kSubstitutes),
                                 [wanted](const Substitutes& s) { return s.format == wanted; });
    // A format without a table row is tried as it is, with no substitute. The list is a named
    // local so that its backing array outlives the loop.
    const std::initializer_list<Format> own = {wanted};
    for (Format candidate : it == std::end(kSubstitutes) ? own : it->candidates)
        if (formats.supports(usage, type, candidate)) {
            // The caller's format changes only on success.
            format = candidate;
            return Result::Ok;
        }
    return Result::NotAvailable;
}

Result TextureRequirements::check(Device& device, const FormatSupport& formats, std::uint32_t* width,
                                  std::uint32_t* height, std::uint32_t* levels, std::uint32_t usage, Format* format,
                                  Pool)
{
    Caps caps;
    if (const Result r = device.getDeviceCaps(caps); failed(r))
        return r;
    std::uint32_t w = width ? *width : texdefault::Default;
    std::uint32_t h = height ? *height : texdefault::Default;
    // Two open edges give 256x256. One open edge copies the other, so 300 by Default asks for
    // 300x300.
    if (isDefault(w) && isDefault(h))
        w = h = kDefaultEdge;
    w = isDefault(w) ? h : w;
    h = isDefault(h) ? w : h;
    std::uint32_t l = levels ? *levels : 1;
    // Squares on the larger edge before rounding and limiting: 64x200 becomes 200x200.
    if (caps.textureCaps & texturecaps::SquareOnly)
        w = h = std::max(w, h);
    // Must see the requested count, before adjustLevels replaces it: a request of 0 means a full
    // chain and so keeps the power-of-two rule.
    const bool pow2 = wantsPow2(caps, texturecaps::Pow2, l);
    w = clampEdge(w, caps.maxTextureWidth, pow2);
    h = clampEdge(h, caps.maxTextureHeight, pow2);
    l = adjustLevels(l, w, h);
    // A null format is still checked as A8R8G8B8, so the call can fail for a caller that passes
    // none.
    Format f = format ? *format : Format::A8R8G8B8;
    if (const Result r = pickFormat(formats, usage, ResourceType::Texture, f); failed(r))
        return r;
    store(width, w);
    store(height, h);
    store(levels, l);
    store(format, f);
    return Result::Ok;
}

Result TextureRequirements::checkCube(Device& device, const FormatSupport& formats, std::uint32_t* edge,
                                      std::uint32_t* levels, std::uint32_t usage, Format* format, Pool)
{
    Caps caps;
    if (const Result r = device.getDeviceCaps(caps); failed(r))
        return r;
    std::uint32_t e = edge && !isDefault(*edge) ? *edge : kDefaultEdge;
    std::uint32_t l = levels ? *levels : 1;
    // A face is square, so its edge must fit both limits. Cube maps have their own power-of-two
    // cap, and the conditional exception is not applied to them.
    e = clampEdge(e, std::min(caps.maxTextureWidth, caps.maxTextureHeight), (caps.textureCaps & texturecaps::CubeMapPow2) != 0);
    l = adjustLevels(l, e, e);
    Format f = format ? *format : Format::A8R8G8B8;
    if (const Result r = pickFormat(formats, usage, ResourceType::CubeTexture, f); failed(r))
        return r;
    store(edge, e);
    store(levels, l);
    store(format, f);
    return Result::Ok;
}

} // namespace qm::gfx
