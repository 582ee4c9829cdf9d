// The ".font4" header: a golden file by its table of offsets, the round trip, and
// malformed files built byte by byte.
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "render/font/FontData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace qm::test {
namespace {

// Little-endian bytes at their offsets: magic, value, line height, 1 glyph, 1 range, 2 bytes.
std::vector<uint8_t> golden()
{
    std::vector<uint8_t> out;
    // Shifting puts the low byte first whatever the host's byte order, so the golden bytes don't
    // depend on the machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto f32 = [&](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    u32(0x239AD4FF);                                              // 0 magic
    u32(77);                                                      // 4 value
    f32(12.5f);                                                   // 8 line height
    u32(1);                                                       // 12 glyph count
    // Five floats and one integer make a 24-byte glyph, which is why the range count lands at 16 +
    // 24 = 40.
    f32(0.25f), f32(0.5f), f32(0.125f), f32(0.75f), f32(6), u32(9); // 16 glyph
    u32(1);                                                       // 40 range count
    // First code, last code, first glyph, reserved: the single code 65 ('A') maps to glyph 0.
    u32(65), u32(65), u32(0), u32(3);                             // 44 range
    u32(2);                                                       // 60 byte count
    out.push_back(0xAB), out.push_back(0xCD);                     // 64 bytes
    return out;
}

// Hands back what read() returns: the number of bytes taken, 66 for the golden file, or a negative
// value when the data is refused.
int32_t readBytes(const std::vector<uint8_t>& bytes, FontData& font)
{
    MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    return font.read(in);
}

TEST(FontData, GoldenFileReadsFieldByFieldAndWritesBackTheSameBytes)
{
    const std::vector<uint8_t> bytes = golden();
    FontData font;
    ASSERT_EQ(readBytes(bytes, font), 66);
    EXPECT_EQ(font.value, 77u);
    // Exact float comparison works here because the golden values, such as 12.5 and 0.125, are
    // exact in binary.
    EXPECT_EQ(font.lineHeight, 12.5f);
    ASSERT_EQ(font.glyphs.size(), 1u);
    EXPECT_EQ(font.glyphs[0].uLeft, 0.25f);
    EXPECT_EQ(font.glyphs[0].uRight, 0.5f);
    EXPECT_EQ(font.glyphs[0].vTop, 0.125f);
    EXPECT_EQ(font.glyphs[0].vBottom, 0.75f);
    EXPECT_EQ(font.glyphs[0].advance, 6.0f);
    EXPECT_EQ(font.glyphs[0].reserved, 9u);
    ASSERT_EQ(font.ranges.size(), 1u);
    EXPECT_EQ(font.ranges[0].first, 65u);
    EXPECT_EQ(font.ranges[0].reserved, 3u);
    EXPECT_EQ(font.bytes, (std::vector<uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(font.glyphOf('A'), 0u);
    EXPECT_EQ(font.glyphOf('B'), 0u); // no range: glyph 0

    // Writing must also bring back the value and both reserved fields, or the bytes would differ
    // from the golden file.
    MemoryStream out;
    ASSERT_EQ(font.write(out), 66);
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), bytes);
}

TEST(FontData, MalformedFilesAreRefusedAndLeaveTheFontAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    // Overwrites four bytes in place, so the vector must already reach at + 4.
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // Each change breaks one rule. 0x10000000 glyphs of 24 bytes need 0x180000000 bytes, more than
    // 32 bits can hold. "no glyph" also erases the 24 glyph bytes, so the later fields still line
    // up and only the zero count is wrong. Last code 66 would need a second glyph, and a first
    // code of 70 lies after the last code, 65. Cutting at 30 ends the data inside the glyph.
    const Case cases[] = {
        {"wrong magic", [&](auto& b) { put(b, 0, 0x239AD4FE); }},
        {"glyphs past the end", [&](auto& b) { put(b, 12, 0x10000000); }},
        {"no glyph", [&](auto& b) { put(b, 12, 0); b.erase(b.begin() + 16, b.begin() + 40); }},
        {"ranges past the end", [&](auto& b) { put(b, 40, 2); }},
        {"range past the glyphs", [&](auto& b) { put(b, 48, 66); }},
        {"range's first glyph past them", [&](auto& b) { put(b, 52, 1); }},
        {"range backwards", [&](auto& b) { put(b, 44, 70); }},
        {"bytes past the end", [&](auto& b) { put(b, 60, 3); }},
        {"cut short", [&](auto& b) { b.resize(30); }},
    };
    // Each float in turn (line height, the glyph's four coordinates and advance) not finite
    // or beyond ±1e6.
    const uint32_t nan = 0x7FC00000, inf = 0x7F800000, negativeInf = 0xFF800000, huge = 0x7149F2CA; // 1e30
    // Offset 36 is left out because the glyph's reserved field is an integer, where any bits are
    // allowed.
    for (const size_t at : {8, 16, 20, 24, 28, 32}) {
        for (const uint32_t bits : {nan, inf, negativeInf, huge, 0xCB189680u /* -1e7 */}) {
            std::vector<uint8_t> bytes = golden();
            put(bytes, at, bits);
            FontData font;
            EXPECT_LT(readBytes(bytes, font), 0) << at << " " << bits;
        }
    }
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = golden();
        c.change(bytes);
        FontData font;
        // A value unlike the file's 12.5 shows whether a refused read stored the line height
        // before it met the bad field.
        font.lineHeight = 3;
        EXPECT_LT(readBytes(bytes, font), 0) << c.what;
        EXPECT_EQ(font.lineHeight, 3.0f) << c.what;
        EXPECT_TRUE(font.glyphs.empty()) << c.what;
    }
}

} // namespace
} // namespace qm::test
