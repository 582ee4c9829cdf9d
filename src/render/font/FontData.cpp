/*
 * Reads and writes a font's metrics, its character ranges and a trailing block of bytes, and maps
 * character codes to glyphs. read() fills a separate object and takes it over only after the
 * checks, so a bad stream leaves the font as it was. Those checks let glyphOf() return an index
 * without testing it.
 */
#include "render/font/FontData.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

bool metricsInBounds(const FontData& font)
{
    // NaN fails this comparison as well, so it is refused along with metrics that are too large.
    const auto in = [](float v) { return std::fabs(v) <= FontData::kMaxMetric; };
    return in(font.lineHeight) && std::all_of(font.glyphs.begin(), font.glyphs.end(), [&](const FontGlyph& g) {
               return in(g.uLeft) && in(g.uRight) && in(g.vTop) && in(g.vBottom) && in(g.advance);
           });
}

} // namespace

int32_t FontData::read(DataStream& stream)
{
    StreamReader in(stream);
    const int32_t start = stream.tell();
    if (in.u32() != kMagic)
        return -1;
    FontData font;
    font.value = in.u32();
    font.lineHeight = in.f32();
    font.glyphs.resize(in.count(kGlyphBytes));
    for (FontGlyph& g : font.glyphs) {
        // The comma operator keeps the reads in order, which must match the order in write().
        g.uLeft = in.f32(), g.uRight = in.f32(), g.vTop = in.f32(), g.vBottom = in.f32();
        g.advance = in.f32(), g.reserved = in.u32();
    }
    font.ranges.resize(in.count(kRangeBytes));
    for (FontRange& r : font.ranges)
        r.first = in.u32(), r.last = in.u32(), r.glyph = in.u32(), r.reserved = in.u32();
    font.bytes.resize(in.count(1));
    if (!font.bytes.empty())
        in.bytes(font.bytes.data(), int32_t(font.bytes.size()));
    // Read errors are gathered and tested once here. At least one glyph is required because
    // glyphOf() answers 0 for unknown codes.
    if (in.failed() || font.glyphs.empty() || !font.rangesInside() || !metricsInBounds(font))
        return -1;
    *this = std::move(font);
    return stream.tell() - start;
}

// Every code of every range must name a glyph, so no text can index past the array.
bool FontData::rangesInside() const
{
    // Testing last < first beforehand keeps the subtraction from wrapping, and the 64-bit sum
    // can't overflow. With 100 glyphs, a range 32..41 may start at glyph 90 (90 + 9 = 99) but not
    // at 91.
    for (const FontRange& r : ranges)
        if (r.last < r.first || uint64_t(r.glyph) + (r.last - r.first) >= glyphs.size())
            return false;
    return true;
}

int32_t FontData::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(kMagic).u32(value).f32(lineHeight).u32(uint32_t(glyphs.size()));
    for (const FontGlyph& g : glyphs)
        out.f32(g.uLeft).f32(g.uRight).f32(g.vTop).f32(g.vBottom).f32(g.advance).u32(g.reserved);
    out.u32(uint32_t(ranges.size()));
    for (const FontRange& r : ranges)
        out.u32(r.first).u32(r.last).u32(r.glyph).u32(r.reserved);
    out.u32(uint32_t(bytes.size()));
    if (!bytes.empty())
        out.bytes(bytes.data(), int32_t(bytes.size()));
    return out.result();
}

uint32_t FontData::glyphOf(uint32_t code) const
{
    // The first matching range wins if ranges overlap. A range 65..90 starting at glyph 10 maps
    // code 67 to 12.
    for (const FontRange& r : ranges)
        if (r.first <= code && code <= r.last)
            return r.glyph + (code - r.first);
    return 0;
}

} // namespace qm
