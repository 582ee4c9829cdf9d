/*
 * Converts single texels between packed integers and floating-point colours, driven by one table
 * of channel masks. layout and match find an entry by format or by its masks, and read and write
 * use that entry to know where the channels sit. The pointers handed out lead into the static
 * table, so callers never free them.
 */
#include "platform/gfx/texture/PixelCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qm::gfx {

namespace {

// A zero mask marks an absent channel: its value is dropped on writing, and on reading alpha
// becomes 1, while green and blue repeat red in luminance formats and are 0 otherwise.
const PixelLayout kLayouts[] = {
    {Format::A8R8G8B8, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, false},
    {Format::X8R8G8B8, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, false},
    {Format::R8G8B8, 3, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, false},
    {Format::R5G6B5, 2, 0xF800, 0x07E0, 0x001F, 0, false},
    {Format::X1R5G5B5, 2, 0x7C00, 0x03E0, 0x001F, 0, false},
    {Format::A1R5G5B5, 2, 0x7C00, 0x03E0, 0x001F, 0x8000, false},
    {Format::A4R4G4B4, 2, 0x0F00, 0x00F0, 0x000F, 0xF000, false},
    {Format::L8, 1, 0xFF, 0, 0, 0, true},
    {Format::A8, 1, 0, 0, 0, 0xFF, false},
    {Format::A8L8, 2, 0xFF, 0, 0, 0xFF00, true},
};

float extract(std::uint32_t value, std::uint32_t mask)
{
    // An empty mask has 32 trailing zeros, and shifting a 32-bit value that far is undefined.
    if (mask == 0)
        return 0.0f;
    // Green bits 0x0400 in R5G6B5 shift down to 32 and read as 32 / 63, about 0.51.
    return static_cast<float>((value & mask) >> std::countr_zero(mask)) / static_cast<float>(mask >> std::countr_zero(mask));
}

std::uint32_t insert(float v, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const std::uint32_t max = mask >> std::countr_zero(mask);
    // Clamping keeps the value from spilling into neighbouring channels; 0.5 in five bits is 15.5
    // and rounds to 16.
    const auto q = static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(max)));
    return q << std::countr_zero(mask);
}

} // namespace

const PixelLayout* PixelCodec::layout(Format format)
{
    for (const PixelLayout& l : kLayouts)
        if (l.format == format)
            return &l;
    return nullptr;
}

const PixelLayout* PixelCodec::match(std::uint32_t bitCount, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                     std::uint32_t alpha, bool luminance)
{
    for (const PixelLayout& l : kLayouts)
        if (l.bytes * 8 == bitCount && l.red == red && l.green == green && l.blue == blue && l.alpha == alpha
            && l.luminance == luminance)
            return &l;
    return nullptr;
}

ColorValue PixelCodec::read(const PixelLayout& layout, const std::uint8_t* texel)
{
    // Assembling byte by byte handles 3-byte texels and does not depend on the host's byte order.
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < layout.bytes; ++i)
        v |= static_cast<std::uint32_t>(texel[i]) << (8 * i);
    ColorValue c;
    c.r = extract(v, layout.red);
    c.g = layout.luminance ? c.r : extract(v, layout.green);
    c.b = layout.luminance ? c.r : extract(v, layout.blue);
    c.a = layout.alpha ? extract(v, layout.alpha) : 1.0f;
    return c;
}

void PixelCodec::write(const PixelLayout& layout, const ColorValue& color, std::uint8_t* texel)
{
    const std::uint32_t v = insert(color.r, layout.red) | insert(color.g, layout.green) | insert(color.b, layout.blue)
        | insert(color.a, layout.alpha);
    for (std::uint32_t i = 0; i < layout.bytes; ++i)
        texel[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace qm::gfx
