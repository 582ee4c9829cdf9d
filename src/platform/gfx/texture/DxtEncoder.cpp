/*
 * Turns 8-bit RGBA pixels into DXT blocks. The format is mapped to a squish flag, the pixels are
 * copied and premultiplied where the format calls for it, squish compresses them into a tight
 * buffer, and the block rows are then laid out at the caller's pitch.
 */
#include "platform/gfx/texture/DxtEncoder.h"

#include <squish.h>

#include <cstring>
#include <vector>

namespace qm::gfx {

namespace {

// Zero doubles as the answer for formats other than DXT; both isDxt and encode test for it.
int squishFlags(Format format)
{
    switch (format) {
    case Format::DXT1: return squish::kDxt1;
    case Format::DXT2: case Format::DXT3: return squish::kDxt3;
    case Format::DXT4: case Format::DXT5: return squish::kDxt5;
    default: return 0;
    }
}

} // namespace

bool DxtEncoder::isDxt(Format format)
{
    return squishFlags(format) != 0;
}

bool DxtEncoder::encode(Format format, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                        std::uint8_t* blocks, std::int32_t pitch)
{
    const int flags = squishFlags(format);
    if (!flags || width == 0 || height == 0 || rgba.size() < std::size_t{width} * height * 4)
        return false;
    std::vector<std::uint8_t> pixels(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(std::size_t{width} * height * 4));
    // Adding 127 rounds the division to nearest: colour 200 at alpha 128 gives 25727 / 255 = 100.
    if (format == Format::DXT2 || format == Format::DXT4)
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * pixels[i + 3] + 127) / 255);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(squish::GetStorageRequirements(w, h, flags)));
    squish::CompressImage(pixels.data(), w, h, packed.data(), flags | squish::kColourIterativeClusterFit);
    // Sizes count whole 4x4 blocks, so a width of 10 makes 3 blocks: 24 bytes in DXT1, 48 in the
    // others.
    const std::size_t rowBytes = std::size_t{(width + 3) / 4} * (flags == squish::kDxt1 ? 8 : 16);
    for (std::uint32_t row = 0; row < (height + 3) / 4; ++row)
        std::memcpy(blocks + static_cast<std::ptrdiff_t>(row) * pitch, packed.data() + row * rowBytes, rowBytes);
    return true;
}

} // namespace qm::gfx
