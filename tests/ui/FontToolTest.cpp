// Fonts made by qm-mkdata (the built-in 8x8 font and one from text lines) and the atlas
// qm-image draws for the built-in one, used for an item's text.
#include "OverlayFixture.h"

#include "core/stream/MemoryStream.h"
#include "model/KzMeshStream.h"
#include "render/texture/DXTextureHandler.h"
#include "render/font/FontData.h"
#include "support/ToolRun.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

struct FontToolTest : OverlayFixture {
    int tool(const char* name, const std::string& arguments) { return runTool(folder, name, arguments); }
    std::vector<uint8_t> file(const std::string& name)
    {
        const std::string text = readText(folder, name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    bool readFont(const std::string& name, FontData& font)
    {
        const std::vector<uint8_t> bytes = file(name);
        MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
        return font.read(in) == int32_t(bytes.size());
    }
};

TEST_F(FontToolTest, TheBuiltInFontAndItsAtlas)
{
    writeText(folder, "demo.txt", "# the built-in shapes\nbuiltin\nvalue 5\n");
    ASSERT_EQ(tool("qm-mkdata", "font demo.txt demo.font4"), 0) << readText(folder, "out.txt");
    ASSERT_EQ(tool("qm-image", "font8x8 demo.dds"), 0) << readText(folder, "out.txt");
    FontData font;
    ASSERT_TRUE(readFont("demo.font4", font));
    EXPECT_EQ(font.glyphs.size(), 103u);
    EXPECT_EQ(font.lineHeight, 8.0f);
    EXPECT_EQ(font.value, 5u);
    EXPECT_EQ(font.glyphOf('A'), 33u);
    EXPECT_EQ(font.glyphOf(0x410), 95u);
    EXPECT_EQ(font.glyphOf(0xFFFFFFC7u), 102u); // the Windows-1251 byte of U+0417
    EXPECT_FLOAT_EQ(font.glyphs[33].uLeft, 8.0f / 128);
    EXPECT_FLOAT_EQ(font.glyphs[33].vTop, 16.0f / 64);
    EXPECT_EQ(font.glyphs[33].advance, 6.0f);

    // The atlas is drawn with the same shapes: a font of it shows text on an item.
    extraFiles = {bytes(".font4", "", "demo", file("demo.font4"))};
    ASSERT_TRUE(startOverlay({{"demo", file("demo.dds")}}));
    StillFrameDataItem* label = overlay().create("label");
    label->autoWidth = true;
    ASSERT_TRUE(label->setText("Hi \xC0", 1.0f, "demo"));
    EXPECT_EQ(label->width, 24.0f);
    EXPECT_EQ(label->glyphStream()->vertexCount(), 4u * 6);
    ASSERT_NE(label->image().handler(), nullptr);
    EXPECT_NE(label->image().handler()->texture(), nullptr);
}

TEST_F(FontToolTest, FontsFromTextLinesAndTheirErrors)
{
    writeText(folder, "small.txt", "line_height 10\nglyph 0 0.5 0 1 4\nglyph 0.5 1 0 1 5\nrange 0x41 0x41 1\n"
                                   "bytes 1 2 3\n");
    ASSERT_EQ(tool("qm-mkdata", "font small.txt small.font4"), 0) << readText(folder, "out.txt");
    FontData font;
    ASSERT_TRUE(readFont("small.font4", font));
    EXPECT_EQ(font.glyphOf('A'), 1u);
    EXPECT_EQ(font.glyphs[1].advance, 5.0f);
    EXPECT_EQ(font.bytes, (std::vector<uint8_t>{1, 2, 3}));

    writeText(folder, "bad.txt", "glyph 0 1 0 1 4\nrange A B 0\n");
    EXPECT_NE(tool("qm-mkdata", "font bad.txt bad.font4"), 0);
    EXPECT_THAT(readText(folder, "out.txt"), ::testing::HasSubstr("line 2"));

    // Each number of the line height and of a glyph in turn beyond ±1e6, and not finite or
    // beyond what a float holds.
    const char* const unreadable[] = {"nan", "inf", "1e39"};
    for (int32_t field = 0; field < 6; ++field) {
        for (const char* value : {"-2e6", unreadable[field % 3]}) {
            std::string glyph = "glyph";
            for (int32_t i = 1; i < 6; ++i)
                glyph += std::string(" ") + (i == field ? value : "1");
            writeText(folder, "huge.txt",
                      "builtin\nline_height " + std::string(field == 0 ? value : "8") + "\n" + glyph + "\n");
            EXPECT_NE(tool("qm-mkdata", "font huge.txt huge.font4"), 0) << field << value;
            EXPECT_THAT(readText(folder, "out.txt"), ::testing::HasSubstr(field == 0 ? "line 2" : "line 3"));
        }
    }
}

} // namespace
} // namespace qm::test
