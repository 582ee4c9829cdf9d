#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/Records.h"

namespace qm::gfx {

// An image as floating-point RGBA texels: the common ground of format conversion and resizing.
class TexelImage {
public:
    TexelImage() = default;
    TexelImage(std::uint32_t width, std::uint32_t height);

    // Decodes tightly packed level bytes of a plain or DXT format; false for other formats.
    static bool decode(Format format, std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                       TexelImage& out);
    // Writes into rows `pitch` bytes apart (block rows for DXT formats, compressed with
    // libsquish); false for other formats without a plain layout.
    bool encode(Format format, std::uint8_t* bits, std::int32_t pitch) const;

    // Resized with the filter's kind (texfilter::): None copies into the top-left corner and
    // leaves the rest transparent black, Point takes the nearest texel, any other averages the box.
    TexelImage resized(std::uint32_t width, std::uint32_t height, std::uint32_t filter) const;
    // Texels equal to the 0xAARRGGBB key (at 8 bits per channel) become transparent black.
    void applyColorKey(Color key);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    ColorValue& at(std::uint32_t x, std::uint32_t y) { return texels_[static_cast<std::size_t>(y) * width_ + x]; }
    const ColorValue& at(std::uint32_t x, std::uint32_t y) const { return texels_[static_cast<std::size_t>(y) * width_ + x]; }

private:
    ColorValue boxAverage(std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) const;

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<ColorValue> texels_;
};

} // namespace qm::gfx
