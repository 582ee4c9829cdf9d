/*
 * Builds DDS and TGA files in memory for the texture tests, with contents that a test can predict.
 * Level data is listed face by face, and within a face from the largest level down, which is the
 * order handed on to DdsFile::write. DDS files rely on that writer, while tgaFile() lays out its
 * header and pixel bytes by hand.
 */
#include "TextureTestFiles.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/gfx/SurfaceMemory.h"

namespace qm::gfx::test {

std::vector<std::vector<std::uint8_t>> patternLevels(Format format, std::uint32_t width, std::uint32_t height,
                                                     std::uint32_t levels, std::uint32_t faces, std::uint8_t seed)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (std::uint32_t f = 0; f < faces; ++f)
        for (std::uint32_t l = 0; l < levels; ++l) {
            // The shorter side reaches 0 first when shifted, as with 16x8 at level 4, so each side
            // is held at 1.
            const auto size = SurfaceMemory::byteSize(format, std::max(1u, width >> l), std::max(1u, height >> l));
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            // The sum is cut to its low byte. With seed 1, level 1 of face 0 starts 2, 5, 8, and
            // since the start depends on face and level, swapped levels can be told apart.
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(seed + 16 * f + l + 3 * i);
            out.push_back(std::move(bytes));
        }
    return out;
}

std::vector<std::uint8_t> solidArgbDds(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t argb,
                                       std::uint32_t faces)
{
    std::vector<std::vector<std::uint8_t>> data;
    for (std::uint32_t f = 0; f < faces; ++f)
        for (std::uint32_t l = 0; l < levels; ++l) {
            std::vector<std::uint8_t> bytes;
            // The face number is added to the whole value, so it lands in blue and carries into
            // green if blue passes 255.
            const std::uint32_t value = argb + f;
            for (std::uint32_t i = 0; i < std::max(1u, width >> l) * std::max(1u, height >> l); ++i)
                for (int b = 0; b < 4; ++b)
                    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
            data.push_back(std::move(bytes));
        }
    // Only a count of exactly 6 faces makes the file a cube texture.
    const ImageInfo info{width, height, 1, levels, Format::A8R8G8B8,
                         faces == 6 ? ResourceType::CubeTexture : ResourceType::Texture, ImageFileFormat::Dds};
    return ddsFile(info, faces, data);
}

std::vector<std::uint8_t> ddsFile(const ImageInfo& info, std::uint32_t faces,
                                  const std::vector<std::vector<std::uint8_t>>& levels)
{
    std::vector<std::uint8_t> out;
    // A failed write is reported by EXPECT, and whatever is in out is still returned.
    EXPECT_TRUE(DdsFile::write(info, faces, levels, out));
    return out;
}

std::vector<std::uint8_t> tgaFile(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                  const std::vector<std::uint32_t>& pixels, bool topDown, bool runLength)
{
    // The zeroed 18-byte header already means no id, no colour map and an origin of 0, so only the
    // other fields are set.
    std::vector<std::uint8_t> out(18, 0);
    out[2] = runLength ? 10 : 2;
    out[12] = static_cast<std::uint8_t>(width);
    out[13] = static_cast<std::uint8_t>(width >> 8);
    out[14] = static_cast<std::uint8_t>(height);
    out[15] = static_cast<std::uint8_t>(height >> 8);
    out[16] = static_cast<std::uint8_t>(bits);
    // Bit 0x20 marks the top row as first; the low bits give the number of alpha bits, 8 or none.
    out[17] = static_cast<std::uint8_t>((topDown ? 0x20 : 0) | (bits == 32 ? 8 : 0));
    for (std::uint32_t row = 0; row < height; ++row) {
        // Pixels are given top row first, so a bottom-up file of height 2 writes row 1, then row
        // 0.
        const std::uint32_t y = topDown ? row : height - 1 - row;
        // The packet header holds the count minus one, with the high bit clear for raw data. That
        // limits run-length files to widths of 1 to 128; 129 would set the bit and mean a repeated
        // pixel.
        if (runLength)
            out.push_back(static_cast<std::uint8_t>(width - 1)); // a raw packet of the whole row
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[y * width + x];
            // Low byte first gives blue, green, red, and alpha only at 32 bits.
            for (std::uint32_t b = 0; b < bits / 8; ++b)
                out.push_back(static_cast<std::uint8_t>(p >> (8 * b)));
        }
    }
    return out;
}

} // namespace qm::gfx::test
