/*
 * Fills a font header from keyword lines, one directive to a line. buildFont() appends glyphs,
 * code ranges and bytes in the order they are read, while line_height and value overwrite a single
 * field. Ranges refer to glyphs by index, so the order of the glyph lines is part of the data. The
 * builtin directive adds a ready-made set through addBuiltin().
 */
#include "FontText.h"

#include "Font8x8.h"
#include "render/font/FontData.h"

#include <cmath>
#include <sstream>

namespace qm::mkdata {

namespace {

using image::Font8x8;

// The built-in font: its glyphs cut from the atlas, ASCII and the Cyrillic capitals, which
// 8-bit texts reach through their Windows-1251 bytes (signed: 0xC0 is code 0xFFFFFFC0).
void addBuiltin(FontData& font)
{
    const float w = float(Font8x8::kAtlasWidth), h = float(Font8x8::kAtlasHeight);
    for (uint32_t g = 0; g < Font8x8::glyphCount(); ++g) {
        // Glyphs fill the atlas row by row, so glyph kColumns + 1 sits at column 1 of row 1. The
        // right edge uses kAdvance rather than kCell: the glyph takes just that width of its cell.
        const float x = float((g % Font8x8::kColumns) * Font8x8::kCell);
        const float y = float((g / Font8x8::kColumns) * Font8x8::kCell);
        font.glyphs.push_back({x / w, (x + float(Font8x8::kAdvance)) / w, y / h, (y + float(Font8x8::kCell)) / h,
                               float(Font8x8::kAdvance), 0});
    }
    // A count, and so also the index of the first Cyrillic glyph. The next value is the distance
    // from first to last letter, without the + 1, because range ends are inclusive. The indices
    // start at 0, so builtin belongs before any glyph line.
    const uint32_t ascii = Font8x8::kLastAscii - Font8x8::kFirstAscii + 1;
    const uint32_t cyrillic = Font8x8::kLastCyrillic - Font8x8::kFirstCyrillic;
    font.ranges.push_back({Font8x8::kFirstAscii, Font8x8::kLastAscii, 0, 0});
    font.ranges.push_back({Font8x8::kFirstCyrillic, Font8x8::kLastCyrillic, ascii, 0});
    font.ranges.push_back({0xFFFFFFC0u, 0xFFFFFFC0u + cyrillic, ascii, 0});
    font.lineHeight = float(Font8x8::kCell);
}

bool readCode(std::istringstream& in, uint32_t& out)
{
    std::string word;
    if (!(in >> word))
        return false;
    size_t used = 0;
    try {
        // Base 0 accepts "65", "0x41" and "0101" for the same code. std::stoul throws on a
        // non-number or an overflow, which counts as a failed read; "65x" fails the length test
        // below.
        out = uint32_t(std::stoul(word, &used, 0));
    } catch (...) {
        return false;
    }
    return used == word.size();
}

bool inBounds(float v)
{
    // The comparison is false for NaN, so that is refused along with values that are too large.
    return std::fabs(v) <= FontData::kMaxMetric;
}

} // namespace

bool buildFont(const std::string& text, FontData& font, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#')
            continue;
        bool ok = true;
        if (word == "builtin") {
            addBuiltin(font);
        } else if (word == "line_height") {
            ok = static_cast<bool>(in >> font.lineHeight) && inBounds(font.lineHeight);
        } else if (word == "value") {
            ok = readCode(in, font.value);
        } else if (word == "glyph") {
            FontGlyph g;
            ok = static_cast<bool>(in >> g.uLeft >> g.uRight >> g.vTop >> g.vBottom >> g.advance) && inBounds(g.uLeft) &&
                 inBounds(g.uRight) && inBounds(g.vTop) && inBounds(g.vBottom) && inBounds(g.advance);
            // Appended before `ok` is tested, so after a failure the font may include the refused
            // entry and should be discarded.
            font.glyphs.push_back(g);
        } else if (word == "range") {
            FontRange r;
            ok = readCode(in, r.first) && readCode(in, r.last) && readCode(in, r.glyph);
            font.ranges.push_back(r);
        } else if (word == "bytes") {
            uint32_t b = 0;
            while (readCode(in, b))
                font.bytes.push_back(uint8_t(b));
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": can't read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

} // namespace qm::mkdata
