#pragma once

#include <cstdint>
#include <vector>

namespace qm {

class DataStream;

// One glyph of a bitmap font: its rectangle in the font texture and its advance.
struct FontGlyph {
    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
    float advance = 0; // font units
    uint32_t reserved = 0;
};

// Character codes first..last are the glyphs from `glyph` on.
struct FontRange {
    uint32_t first = 0, last = 0;
    uint32_t glyph = 0;
    uint32_t reserved = 0;
};

// The header of a ".font4" resource: glyphs, character ranges and line height, with the
// value and trailing bytes no text code reads but that are kept with the font.
class FontData {
public:
    static constexpr uint32_t kMagic = 0x239AD4FF;
    static constexpr int32_t kGlyphBytes = 24;
    // The largest magnitude of a line height, texture coordinate or advance a font takes:
    // beyond it the text's quads lie beyond what the device draws.
    static constexpr float kMaxMetric = 1.0e6f;
    static constexpr int32_t kRangeBytes = 16;

    // Bytes read, or negative: a wrong magic, a count beyond the bytes left, no glyph, or a
    // range whose glyphs lie past the glyph array. Nothing is kept from a failed read.
    int32_t read(DataStream& stream);
    // Bytes written or the first negative write result.
    int32_t write(DataStream& stream) const;

    // The glyph of a character code: the first range holding it, glyph 0 when none does.
    uint32_t glyphOf(uint32_t code) const;

    std::vector<FontGlyph> glyphs;
    std::vector<FontRange> ranges;
    uint32_t value = 0;
    float lineHeight = 0;
    std::vector<uint8_t> bytes;

private:
    bool rangesInside() const;
};

} // namespace qm
