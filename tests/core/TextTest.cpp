/*
 * Pins the text helpers to exact results: number parsing and formatting, hex, fixed-size name
 * buffers, trimming, the Windows-1251 code page and name lists. Most cases are tables or single
 * calls with edge inputs such as empty, too long or out of range. Buffers and lists are filled
 * with marker values first, so that a result left over from before cannot pass for a new one. The
 * resource listing runs against a fake source that records what it was asked for.
 */
#include "core/log/Log.h"
#include "core/text/CodePage.h"
#include "core/text/FixedText.h"
#include "core/text/Hex.h"
#include "core/text/NameList.h"
#include "core/text/Numbers.h"
#include "core/text/StringHelper.h"
#include "platform/os/Cp1251.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace qm {
namespace {

TEST(Text, ParseFloatAcceptsPlainDecimalsOnly)
{
    // A comma counts as a decimal point, so "-3,25" gives -3.25, but a second separator makes the
    // text invalid. kNoNumber is compared with ==, so it has to be an ordinary value and not a
    // NaN, which would equal nothing.
    struct Case { const char* text; float value; };
    const Case cases[] = {
        {"-3,25", -3.25f}, {"1,5", 1.5f}, {"12.75", 12.75f}, {"", 0.0f}, {"-", 0.0f}, {".5", 0.5f},
        {"1-2", 1.0f},          // atof reads the leading number
        {"2.5.1", kNoNumber}, {"1,,5", kNoNumber}, {" 1.5", kNoNumber}, {"1.5 ", kNoNumber},
        {"1e3", kNoNumber}, {"+1", kNoNumber}, {"0x10", kNoNumber},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFloat(c.text), c.value) << '"' << c.text << '"';
    // 400 nines lie beyond the range of a double and become infinity, while the tiny fraction
    // below underflows to 0.
    EXPECT_TRUE(std::isinf(parseFloat(std::string(400, '9'))));
    EXPECT_EQ(parseFloat("0." + std::string(400, '0') + "1"), 0.0f);
}

TEST(Text, ParseIntReadsLikeAtoi)
{
    struct Case { const char* text; int32_t value; };
    const Case cases[] = {
        {"42", 42}, {"  -7x", -7}, {"\t+3", 3}, {"abc", 0}, {"", 0}, {"12.9", 12},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, FormatFixedUsesAPoint)
{
    EXPECT_EQ(formatFixed(2.5, 2), "2.50");
    // -0.125 is exact in binary and lies halfway between two results; the tie goes to the even
    // digit, giving -0.12.
    EXPECT_EQ(formatFixed(-0.125, 2), "-0.12");
    EXPECT_EQ(formatFixed(1e6, 2), "1000000.00");
}

TEST(Text, HexEncodeAndDecode)
{
    const uint8_t bytes[] = {0x00, 0xAB};
    EXPECT_EQ(hexEncode(bytes, 2), "00AB");
    EXPECT_EQ(hexEncode(bytes, 0), "");

    uint8_t out[2] = {0x55, 0x55};
    ASSERT_TRUE(hexDecode("7F0C", 2, out));
    EXPECT_EQ(out[0], 0x7F);
    EXPECT_EQ(out[1], 0x0C);
    ASSERT_TRUE(hexDecode("00ab", 2, out)); // lower-case letters are not digits
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x00);
    // A text that is not two digits per byte is refused before anything is written, so the 0x55
    // marker must survive both calls.
    out[0] = 0x55;
    EXPECT_FALSE(hexDecode("00A", 2, out));
    EXPECT_FALSE(hexDecode("00AB00", 2, out));
    EXPECT_EQ(out[0], 0x55);
}

TEST(Text, FixedNamesAreCut)
{
    char name[kNameSize];
    std::memset(name, 'x', sizeof name);
    copyName128(std::string(200, 'a'), name);
    // 200 letters are cut to 127, which leaves the last byte for the terminating zero.
    EXPECT_EQ(std::string(name), std::string(127, 'a'));

    // The copy ends at the zero inside the view. Byte 4 held an 'a' from the copy before, so
    // finding zero there proves that the rest of the buffer is cleared.
    copyName128(std::string_view("ab\0cd", 5), name);
    EXPECT_EQ(std::string(name), "ab");
    EXPECT_EQ(name[4], '\0'); // zero-filled

    copyName128(std::string_view(), name);
    EXPECT_EQ(name[0], '\0');

    char text[kTextSize];
    copyText1024(text, std::string(2000, 'b'));
    EXPECT_EQ(std::strlen(text), 1023u);

    EXPECT_EQ(fixedText(std::string(200, 'c')).size(), 127u);
    EXPECT_EQ(fixedText("short"), "short");
}

TEST(Text, TrimSpacesKeepsTabs)
{
    EXPECT_EQ(trimSpaces("  a b  "), "a b");
    // Only the last blank goes: the tab before it ends the trimming and protects the blank behind
    // 'a'.
    EXPECT_EQ(trimSpaces("\ta \t "), "\ta \t");
    EXPECT_EQ(trimSpaces("   "), "");
    EXPECT_EQ(trimSpaces(" "), " "); // one character stays
    EXPECT_EQ(trimSpaces(""), "");
}

TEST(Text, CodePageRoundTripsEveryByte)
{
    std::string all;
    // Zero is left out, so index i holds byte i + 1, the number printed when the comparison below
    // fails.
    for (int c = 1; c < 256; ++c)
        all += char(c);
    const std::u16string wide = toWide(all);
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(toNarrow(wide), all);
    EXPECT_EQ(toNarrow(wide, kCodePage1251), all);

    // Byte by byte the same as the platform's code page, whose table its own test pins
    // against the standard mapping.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(int(wide[i]), int(os::cp1251ToUtf16(static_cast<unsigned char>(all[i])))) << i + 1;
    EXPECT_EQ(toWide("\xC0\xFF\xA8\x88"), u"\u0410\u044F\u0401\u20AC");
    EXPECT_EQ(toNarrow(u"A\u4E2D"), "A?"); // not in the code page
    // A code page that is not supported gives an empty result in both directions.
    EXPECT_EQ(toWide("abc", 437), u"");
    EXPECT_EQ(toNarrow(u"abc", 65001), "");
}

TEST(Text, FilterNamesByPattern)
{
    const NameList names = {"walk_fast", "run", "walk"};
    NameList out;
    // The name equal to the pattern is in neither result: "walk" is missing from the plain list
    // and from the inverted one. A limit of 0 does not cut the list.
    EXPECT_FALSE(filterNamesByPattern(names, out, "walk", false, 0));
    EXPECT_EQ(out, NameList({"walk_fast"}));
    EXPECT_FALSE(filterNamesByPattern(names, out, "walk", true, 0));
    EXPECT_EQ(out, NameList({"run"}));

    out = {"stale"};
    EXPECT_FALSE(filterNamesByPattern({}, out, "walk", false, 0));
    EXPECT_TRUE(out.empty());
}

TEST(Text, FilterNamesKeepsEarliestMatchesWithinTheLimit)
{
    // With a limit of 2, xwalk and walk_a fill the list. walk_c matches at 0 too, but both kept
    // names already do, so it changes nothing. The result is true because matches were left out.
    const NameList names = {"xwalk", "walk_a", "yywalk", "walk_b", "walk_c"};
    NameList out;
    // yywalk (at 2) finds the list full and replaces nothing; walk_b (at 0) replaces xwalk (at 1).
    EXPECT_TRUE(filterNamesByPattern(names, out, "walk", false, 2));
    EXPECT_EQ(out, NameList({"walk_b", "walk_a"}));
    EXPECT_FALSE(filterNamesByPattern(names, out, "walk", false, 5));
    EXPECT_EQ(out.size(), 5u);
}

// Records the argument of each query. The fields are mutable because the interface's methods are
// const.
class FakeNames : public ResourceNameSource {
public:
    std::vector<std::string> packagedNames(std::string_view extension) const override
    {
        asked = std::string(extension);
        // The empty name must come through as it is, and the one of 200 letters must be cut to
        // 127.
        return {"a", "", std::string(200, 'n')};
    }
    std::vector<std::string> sceneObjectNames(int objectKind) const override
    {
        kind = objectKind;
        return {"obj"};
    }
    mutable std::string asked;
    mutable int kind = -1;
};

TEST(Text, ListGroupResources)
{
    FakeNames source;
    NameList out = {"stale"};
    const std::map<int, std::string> extensions = {{0, ".mh4"}, {1, ".effect"}, {2, ".ani4"}};
    for (const auto& [group, extension] : extensions) {
        ASSERT_TRUE(StringHelper::listGroupResources(group, out, source));
        EXPECT_EQ(source.asked, extension);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[1], "");
        EXPECT_EQ(out[2].size(), 127u);
    }
    // Groups 3 and 4 ask for scene objects instead of packaged files, and their kinds run the
    // other way: 3 asks for kind 1, 4 for kind 0.
    ASSERT_TRUE(StringHelper::listGroupResources(3, out, source));
    EXPECT_EQ(source.kind, 1);
    EXPECT_EQ(out, NameList({"obj"}));
    ASSERT_TRUE(StringHelper::listGroupResources(4, out, source));
    EXPECT_EQ(source.kind, 0);

    Log log;
    // The log is a local object, so it is current only around the failing call and is detached
    // before it goes out of scope.
    Log::setCurrent(&log);
    EXPECT_FALSE(StringHelper::listGroupResources(5, out, source));
    Log::setCurrent(nullptr);
    ASSERT_EQ(log.recordCount(), 1u);
    EXPECT_EQ(log.records()[0].text, "StringHelper: Group NOT supported");
}

} // namespace
} // namespace qm
