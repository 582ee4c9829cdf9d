// Text layout in the overlay's fonts: font fontTexts, words and lines, alignment and
// the glyph vertices; and fonts that are missing or broken.
#include "OverlayFixture.h"

#include "model/KzMeshStream.h"
#include "render/texture/TextureHandle.h"
#include "ui/TextLayout.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

struct Vertex {
    float x, y, u, v;
    bool operator==(const Vertex& o) const { return x == o.x && y == o.y && u == o.u && v == o.v; }
};

void PrintTo(const Vertex& v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ", " << v.u << ", " << v.v << ")";
}

struct TextLayoutTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        std::vector<uint8_t> broken = testFont();
        broken[0] ^= 0xFF;
        extraFiles = {bytes(".font4", "", "menu", testFont()), bytes(".font4", "", "console", testFont()),
                      bytes(".font4", "", "bad", broken)};
        ASSERT_TRUE(startOverlay({{"menu", dds()}, {"console", dds()}}));
        stream = KzMeshStream::create(0);
    }
    void TearDown() override
    {
        texture.release(true); // before the registry goes
        OverlayFixture::TearDown();
    }
    TextLayout layout(const char* fontText, float maxWidth, float size = 1.0f)
    {
        TextLayout out(gui->fonts(), &host);
        out.setFont(fontText, maxWidth, size, &texture);
        return out;
    }
    // Lays the text out; the line count, or -1 when it failed.
    int lines(const char* fontText, float maxWidth, const char* text, TextLayout* keep = nullptr)
    {
        TextLayout l = layout(fontText, maxWidth);
        if (!l.setText(*stream, text, height, width))
            return -1;
        if (keep)
            *keep = l;
        return int(l.lines().size());
    }
    Vertex vertex(uint32_t i) const
    {
        float p[3] = {}, t[2] = {};
        stream->get(i, VertexComponent::Position, p);
        stream->get(i, VertexComponent::TexCoord0, t);
        return {p[0], p[1], t[0], t[1]};
    }

    TextureHandle texture;
    std::unique_ptr<KzMeshStream> stream;
    float height = 0, width = 0;
};

TEST_F(TextLayoutTest, FontTextsSelectFontAndAlignment)
{
    struct Case {
        const char* fontText;
        const char* font;
        int32_t alignment;
    };
    for (const Case& c : {Case{"menu.center", "menu", TextLayout::kCenter}, Case{"Menu.RIGHT", "menu", TextLayout::kRight},
                          Case{"menu.align", "menu", TextLayout::kAlign}, Case{"menu.bold", "menu", TextLayout::kLeft},
                          Case{"menu", "menu", TextLayout::kLeft}}) {
        const TextLayout l = layout(c.fontText, 100);
        EXPECT_TRUE(l.ready());
        EXPECT_EQ(l.fontName(), c.font) << c.fontText;
        EXPECT_EQ(l.alignment(), c.alignment) << c.fontText;
        ASSERT_NE(l.font(), nullptr);
    }
    EXPECT_STREQ(texture.name(), "menu");
    // No font text: the console font, and the texture handle keeps what it holds.
    const TextLayout console = layout(nullptr, 100);
    EXPECT_EQ(console.fontName(), "console");
    EXPECT_NE(console.font(), nullptr);
    EXPECT_STREQ(texture.name(), "menu");
    // A font text longer than 255 characters is cut.
    const std::string longName(300, 'x');
    EXPECT_EQ(layout(longName.c_str(), 100).fontName().size(), TextLayout::kFontTextLimit);
}

TEST_F(TextLayoutTest, WordsBreakIntoLines)
{
    TextLayout l(nullptr);
    // Two words, the first with its space.
    ASSERT_EQ(lines("menu", 100, "a b", &l), 1);
    ASSERT_EQ(l.words().size(), 2u);
    EXPECT_EQ(l.words()[0].count, 2);
    EXPECT_EQ(l.lines()[0].words, 2);
    // Box of 4 units: a word of 9 stays alone on its line, overflowing; the next starts a new one.
    ASSERT_EQ(lines("menu", 4, "bbbbbbbb c", &l), 2);
    EXPECT_EQ(l.lines()[0].words, 1);
    EXPECT_FLOAT_EQ(l.lines()[0].width, 9 * 0.25f);
    EXPECT_EQ(lines("menu", 4, "a bbbbbbbb c"), 3);
    // Newlines, as a character or as the three-character escape.
    EXPECT_EQ(lines("menu", 100, "one\ntwo", &l), 2);
    EXPECT_EQ(l.words().size(), 3u);
    EXPECT_EQ(lines("menu", 100, "one \\n two", &l), 2);
    EXPECT_EQ(l.words().size(), 3u);
    EXPECT_EQ(l.words()[1].flags, TextWord::kLineBreak);
    // A tab is a word of eight spaces.
    for (const char* tab : {"\tx", "\\t x"}) {
        ASSERT_EQ(lines("menu", 100, tab, &l), 1) << tab;
        ASSERT_EQ(l.words().size(), 2u) << tab;
        EXPECT_EQ(std::string(l.words()[0].text, size_t(l.words()[0].count)), "        ");
    }
    // Spaces only: no word, no layout, no message.
    EXPECT_EQ(lines("menu", 100, "   "), -1);
    EXPECT_FALSE(loggedContaining("EMPTY"));
}

TEST_F(TextLayoutTest, TwoCharactersGiveTheGoldenVertexTable)
{
    TextLayout l = layout("menu", 0);
    ASSERT_TRUE(l.setText(*stream, "ab", height, width));
    // No maximum width: the natural width (2) fills the box.
    EXPECT_EQ(width, 2.0f);
    EXPECT_EQ(height, 8.0f);
    ASSERT_EQ(stream->vertexCount(), 12u);
    const float a0 = 65.0f / 128, a1 = 66.0f / 128, b1 = 67.0f / 128;
    const std::vector<Vertex> golden = {
        {-0.5f, -0.5f, a0, 0}, {-0.5f, 0.5f, a0, 1}, {0, -0.5f, a1, 0}, {-0.5f, 0.5f, a0, 1},
        {0, -0.5f, a1, 0},     {0, 0.5f, a1, 1},     {0, -0.5f, a1, 0}, {0, 0.5f, a1, 1},
        {0.5f, -0.5f, b1, 0},  {0, 0.5f, a1, 1},     {0.5f, -0.5f, b1, 0}, {0.5f, 0.5f, b1, 1},
    };
    std::vector<Vertex> got;
    for (uint32_t i = 0; i < 12; ++i)
        got.push_back(vertex(i));
    EXPECT_EQ(got, golden);
}

TEST_F(TextLayoutTest, CountsHeightsAndGlyphChoices)
{
    // Six vertices a counted character, the space included.
    ASSERT_EQ(lines("menu", 100, "a b"), 1);
    EXPECT_EQ(stream->vertexCount(), 18u);
    // Height: lines x line height x size.
    TextLayout big = layout("menu", 100, 2.0f);
    ASSERT_TRUE(big.setText(*stream, "one\ntwo", height, width));
    EXPECT_EQ(height, 2 * 8 * 2.0f);
    EXPECT_EQ(width, 100.0f);
    // A code no range holds draws glyph 0; a signed byte 0xC0 is the code 0xFFFFFFC0.
    TextLayout wide = layout("menu", 0);
    ASSERT_TRUE(wide.setTextWide(*stream, u"\u4e00", height, width));
    EXPECT_EQ(vertex(0).u, 0.0f);
    TextLayout cyrillic = layout("menu", 0);
    ASSERT_TRUE(cyrillic.setText(*stream, "\xC0", height, width));
    EXPECT_EQ(vertex(0).u, 95.0f / 128);
    ASSERT_TRUE(cyrillic.setTextWide(*stream, u"\u0410", height, width));
    EXPECT_EQ(vertex(0).u, 95.0f / 128);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesAndSpreadsOnlyWideLinesBeforeTheLast)
{
    auto firstX = [&](const char* font, float maxWidth, const char* text, uint32_t character) {
        TextLayout l = layout(font, maxWidth);
        EXPECT_TRUE(l.setText(*stream, text, height, width));
        return vertex(character * 6).x;
    };
    // A box of 16 units: each character is 1/16 of it.
    EXPECT_FLOAT_EQ(firstX("menu.right", 16, "ab", 0), 0.375f);
    EXPECT_FLOAT_EQ(firstX("menu.center", 16, "ab", 0), -0.0625f);
    // The first line fills 11/16 once bbbbb drops its space: not spread.
    EXPECT_FLOAT_EQ(firstX("menu.align", 16, "aaaaa bbbbb ccccccc", 6), -0.125f);
    // It fills 15/16: the gap of 1/16 goes after the first word.
    EXPECT_FLOAT_EQ(firstX("menu.align", 16, "aaaaaaa bbbbbbb ccc", 8), 0.0625f);
    // The last line is never spread.
    EXPECT_FLOAT_EQ(firstX("menu.align", 16, "aaaaaaa bbbbbbb", 8), 0.0f);
}

TEST_F(TextLayoutTest, MissingAndBrokenFontsAreReportedOnce)
{
    TextLayout missing = layout("nofont", 100);
    EXPECT_TRUE(missing.ready());
    EXPECT_EQ(missing.font(), nullptr);
    EXPECT_TRUE(logged("Fail while create font data [nofont]: Resource file [nofont.font4] not found"));
    EXPECT_TRUE(logged("Can`t find font [nofont]"));
    EXPECT_FALSE(missing.setText(*stream, "abc", height, width));
    EXPECT_FALSE(missing.setTextWide(*stream, u"abc", height, width));
    EXPECT_EQ(loggedCount("Font not initialized. Cannot setup text"), 2u);

    EXPECT_EQ(layout("bad", 100).font(), nullptr);
    EXPECT_EQ(layout("bad", 100).font(), nullptr);
    EXPECT_EQ(loggedCount("Fail read font data [bad] header"), 1u);

    // A wide text of spaces only is reported with the script position.
    TextLayout spaces = layout("menu", 100);
    EXPECT_FALSE(spaces.setTextWide(*stream, u"   ", height, width));
    EXPECT_TRUE(logged("Try to show EMPTY string (spaces or tabs only)"));
}

} // namespace
} // namespace qm::test
