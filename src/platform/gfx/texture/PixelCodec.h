#pragma once

#include <cstdint>

#include "platform/gfx/Records.h"

namespace qm::gfx {

// Bit layout of an uncompressed colour format (masks within a little-endian texel).
struct PixelLayout {
    Format format = Format::Unknown;
    std::uint32_t bytes = 0;
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
    bool luminance = false; // the red mask holds luminance
};

// Reads and writes single texels of the uncompressed formats the texture services convert.
class PixelCodec {
public:
    // Null for formats without a plain layout (DXT, float, depth...).
    static const PixelLayout* layout(Format format);
    // The layout with these DDS bit count and masks (alpha mask 0 when the file has none).
    static const PixelLayout* match(std::uint32_t bitCount, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                    std::uint32_t alpha, bool luminance);

    static ColorValue read(const PixelLayout& layout, const std::uint8_t* texel);
    static void write(const PixelLayout& layout, const ColorValue& color, std::uint8_t* texel);
};

} // namespace qm::gfx
