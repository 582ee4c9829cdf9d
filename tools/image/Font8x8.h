#pragma once

#include <cstdint>
#include <vector>

namespace qm::image {

// The built-in test and demo font: printable ASCII and the Cyrillic capitals U+0410..U+0417,
// 5 x 7 pixel shapes in 8 x 8 cells of a 128 x 64 atlas, 16 cells a row, in glyph order.
struct Font8x8 {
    static constexpr uint32_t kCell = 8;
    static constexpr uint32_t kColumns = 16;
    static constexpr uint32_t kAtlasWidth = 128;
    static constexpr uint32_t kAtlasHeight = 64;
    static constexpr uint32_t kAdvance = 6; // pixels from one glyph to the next
    static constexpr uint32_t kFirstAscii = 32;
    static constexpr uint32_t kLastAscii = 126;
    static constexpr uint32_t kFirstCyrillic = 0x410;
    static constexpr uint32_t kLastCyrillic = 0x417;

    static uint32_t glyphCount();
    // Row r (0..6) of glyph g: bit 4 is the leftmost pixel.
    static uint8_t row(uint32_t glyph, uint32_t r);
    // The atlas as 0xAARRGGBB texels, row by row: white glyphs on transparent black, so that they show without blending too.
    static std::vector<uint32_t> atlas();
};

} // namespace qm::image
