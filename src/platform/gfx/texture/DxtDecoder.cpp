/*
 * Unpacks DXT-compressed blocks into four bytes per pixel with the squish library, one 4x4 block
 * at a time. It gives an empty result for other formats and for input that is too short.
 */
#include "platform/gfx/texture/DxtDecoder.h"

#include <squish.h>

namespace qm::gfx {

std::vector<std::uint8_t> DxtDecoder::decode(Format format, std::span<const std::uint8_t> blocks, std::uint32_t width,
                                             std::uint32_t height)
{
    // DXT2 and DXT4 share the layouts of DXT3 and DXT5; their colours stay premultiplied.
    const int flags = format == Format::DXT1                              ? squish::kDxt1
        : format == Format::DXT2 || format == Format::DXT3                ? squish::kDxt3
        : format == Format::DXT4 || format == Format::DXT5                ? squish::kDxt5
                                                                          : 0;
    if (!flags)
        return {};
    const std::uint32_t blockBytes = flags == squish::kDxt1 ? 8 : 16;
    // Rounds up to whole blocks: a width of 5 needs 2.
    const std::uint32_t across = (width + 3) / 4;
    const std::uint32_t down = (height + 3) / 4;
    // Multiplied in 64 bits so that large sizes don't wrap and slip past the test. Extra bytes are
    // ignored.
    if (blocks.size() < std::uint64_t{across} * down * blockBytes)
        return {};
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    for (std::uint32_t by = 0; by < down; ++by) {
        for (std::uint32_t bx = 0; bx < across; ++bx) {
            squish::u8 rgba[16 * 4];
            squish::Decompress(rgba, blocks.data() + (std::size_t{by} * across + bx) * blockBytes, flags);
            for (std::uint32_t p = 0; p < 16; ++p) {
                const std::uint32_t x = bx * 4 + p % 4;
                const std::uint32_t y = by * 4 + p / 4;
                // Blocks at the right and bottom edges can reach past the image: at width 5,
                // columns 5 to 7 are dropped.
                if (x >= width || y >= height)
                    continue;
                std::uint8_t* out = &pixels[(std::size_t{y} * width + x) * 4];
                // squish delivers red first; the result is stored as blue, green, red, alpha.
                out[0] = rgba[p * 4 + 2];
                out[1] = rgba[p * 4 + 1];
                out[2] = rgba[p * 4];
                out[3] = rgba[p * 4 + 3];
            }
        }
    }
    return pixels;
}

} // namespace qm::gfx
