/*
 * Checks the conversions between Windows-1251, UTF-8 and UTF-16, and the case mapping of
 * Windows-1251 bytes. A round trip alone would also pass with two characters swapped in both
 * directions, so a written-out table and a few picked characters pin down the mapping itself.
 */
#include "platform/os/Cp1251.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qm::os {
namespace {

TEST(Cp1251, EveryByteSurvivesARoundTrip)
{
    std::string all;
    // Zero is left out, so the text holds the 255 other byte values.
    for (int c = 1; c < 256; ++c)
        all += char(c);
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
    EXPECT_EQ(utf16ToCp1251(cp1251ToUtf16(all)), all);
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(cp1251ToUtf8(all))), cp1251ToUtf8(all));
}

// The upper half of Windows-1251 as the standard maps it, one row of 16 bytes per
// line from 0x80, written as the characters themselves. 0x98 is unassigned and kept
// as U+0098 so that every byte survives a round trip.
constexpr const char16_t* kGoldenRows[] = {
    u"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏ",
    u"ђ‘’“”•–—\u0098™љ›њќћџ",
    u"\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї",
    u"°±Ііґµ¶·ё№є»јЅѕї",
    u"АБВГДЕЖЗИЙКЛМНОП",
    u"РСТУФХЦЧШЩЪЫЬЭЮЯ",
    u"абвгдежзийклмноп",
    u"рстуфхцчшщъыьэюя",
};

TEST(Cp1251, UpperHalfMatchesTheStandardMapping)
{
    for (int row = 0; row < 8; ++row) {
        const std::u16string_view golden = kGoldenRows[row];
        // Stops the test before a row of the wrong length could be indexed past its end.
        ASSERT_EQ(golden.size(), 16u) << row;
        for (int column = 0; column < 16; ++column) {
            // Row 4, column 0 gives 0x80 + 64 = 0xC0, the capital A of the Cyrillic alphabet.
            const auto byte = static_cast<unsigned char>(0x80 + row * 16 + column);
            EXPECT_EQ(int(cp1251ToUtf16(byte)), int(golden[size_t(column)])) << std::hex << int(byte);
            EXPECT_EQ(int(utf16ToCp1251(golden[size_t(column)])), int(byte)) << std::hex << int(byte);
        }
    }
}

TEST(Cp1251, KnownCharacters)
{
    struct Case { unsigned char byte; char16_t unit; };
    const Case cases[] = {{'A', u'A'}, {0xC0, u'\u0410'}, {0xFF, u'\u044F'}, {0xA8, u'\u0401'},
                          {0xB8, u'\u0451'}, {0x88, u'\u20AC'}, {0xB9, u'\u2116'}, {0x98, u'\u0098'}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp1251ToUtf16(c.byte), c.unit) << int(c.byte);
        EXPECT_EQ(utf16ToCp1251(c.unit), c.byte) << int(c.byte);
    }
    EXPECT_EQ(utf16ToCp1251(u'\u4E2D'), '?');
    EXPECT_EQ(utf8ToCp1251("\xF0\x9F\x98\x80"), "?"); // outside the code page
    // The literal is split because "\xFFb" would be read as one longer hex escape.
    EXPECT_EQ(utf8ToCp1251("a\xFF" "b"), "a?b");     // malformed UTF-8
    EXPECT_EQ(utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Cp1251, CaseFolding)
{
    struct Case { unsigned char upper; unsigned char lower; };
    // The distance between cases varies: 0x20 for 0xC0, 0x10 for 0xA8, 0x19 for 0xA3 and 1 for
    // 0xB2, so one fixed offset cannot do the folding.
    const Case cases[] = {{'A', 'a'}, {'Z', 'z'}, {0xC0, 0xE0}, {0xDF, 0xFF}, {0xA8, 0xB8},
                          {0x80, 0x90}, {0xA3, 0xBC}, {0xB2, 0xB3}, {0xAF, 0xBF}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp1251ToLower(c.upper), c.lower) << int(c.upper);
        EXPECT_EQ(cp1251ToUpper(c.lower), c.upper) << int(c.lower);
    }
    for (int c : {int('1'), int('_'), 0xB9, 0xA0})
        EXPECT_EQ(cp1251ToLower((unsigned char)c), c);
}

} // namespace
} // namespace qm::os
