#include "platform/gfx/texture/DxtDecoder.h"

namespace qm::gfx {

namespace {

void expand565(std::uint16_t c, int out[3])
{
    const int r = c >> 11 & 0x1F;
    const int g = c >> 5 & 0x3F;
    const int b = c & 0x1F;
    out[0] = b << 3 | b >> 2;
    out[1] = g << 2 | g >> 4;
    out[2] = r << 3 | r >> 2;
}

std::uint16_t word(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

void DxtDecoder::colorBlock(const std::uint8_t* block, bool fourColors, std::uint8_t out[16][4])
{
    const std::uint16_t c0 = word(block);
    const std::uint16_t c1 = word(block + 2);
    int palette[4][4] = {};
    expand565(c0, palette[0]);
    expand565(c1, palette[1]);
    const bool opaque = fourColors || c0 > c1;
    for (int i = 0; i < 3; ++i) {
        palette[2][i] = opaque ? (2 * palette[0][i] + palette[1][i]) / 3 : (palette[0][i] + palette[1][i]) / 2;
        palette[3][i] = opaque ? (palette[0][i] + 2 * palette[1][i]) / 3 : 0;
    }
    palette[0][3] = palette[1][3] = palette[2][3] = 255;
    palette[3][3] = opaque ? 255 : 0;
    for (int p = 0; p < 16; ++p) {
        const int index = block[4 + p / 4] >> (2 * (p % 4)) & 0x3;
        for (int i = 0; i < 4; ++i)
            out[p][i] = static_cast<std::uint8_t>(palette[index][i]);
    }
}

void DxtDecoder::explicitAlpha(const std::uint8_t* block, std::uint8_t out[16][4])
{
    for (int p = 0; p < 16; ++p) {
        const int nibble = block[p / 2] >> (4 * (p % 2)) & 0xF;
        out[p][3] = static_cast<std::uint8_t>(nibble * 17);
    }
}

void DxtDecoder::interpolatedAlpha(const std::uint8_t* block, std::uint8_t out[16][4])
{
    const int a0 = block[0];
    const int a1 = block[1];
    int alpha[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= std::uint64_t{block[2 + i]} << (8 * i);
    for (int p = 0; p < 16; ++p)
        out[p][3] = static_cast<std::uint8_t>(alpha[bits >> (3 * p) & 0x7]);
}

std::vector<std::uint8_t> DxtDecoder::decode(Format format, std::span<const std::uint8_t> blocks, std::uint32_t width,
                                             std::uint32_t height)
{
    const bool dxt1 = format == Format::DXT1;
    const bool explicitA = format == Format::DXT2 || format == Format::DXT3;
    if (!dxt1 && !explicitA && format != Format::DXT4 && format != Format::DXT5)
        return {};
    const std::uint32_t blockBytes = dxt1 ? 8 : 16;
    const std::uint32_t across = (width + 3) / 4;
    const std::uint32_t down = (height + 3) / 4;
    if (blocks.size() < std::uint64_t{across} * down * blockBytes)
        return {};
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    for (std::uint32_t by = 0; by < down; ++by) {
        for (std::uint32_t bx = 0; bx < across; ++bx) {
            const std::uint8_t* block = blocks.data() + (std::size_t{by} * across + bx) * blockBytes;
            std::uint8_t texels[16][4];
            colorBlock(dxt1 ? block : block + 8, !dxt1, texels);
            if (explicitA)
                explicitAlpha(block, texels);
            else if (!dxt1)
                interpolatedAlpha(block, texels);
            for (std::uint32_t p = 0; p < 16; ++p) {
                const std::uint32_t x = bx * 4 + p % 4;
                const std::uint32_t y = by * 4 + p / 4;
                if (x < width && y < height)
                    for (int i = 0; i < 4; ++i)
                        pixels[(std::size_t{y} * width + x) * 4 + static_cast<std::size_t>(i)] = texels[p][i];
            }
        }
    }
    return pixels;
}

} // namespace qm::gfx
