// Text on items: strings and script variables in a font, auto width, removal, drawing the
// glyphs; and the script's setText.
#include "OverlayFixture.h"

#include "model/KzMeshStream.h"
#include "script/ScriptVariable.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

// Puts text on an item from strings, script variables and a script, then checks the item's size,
// its image and the glyphs it would draw. SetUp fills extraFiles with the fonts before it starts
// the overlay, and gives each font a texture of the same name. shown() turns the glyph vertices
// back into characters, so the tests compare what is displayed and not the string that was passed
// in.
struct StillFrameTextTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        extraFiles = {bytes(".font4", "", "menu", testFont()), bytes(".font4", "", "console", testFont())};
        ASSERT_TRUE(startOverlay({{"menu", dds()}, {"console", dds()}, {"logo", dds()}}));
        item_ = overlay().create("label");
    }
    // The u of each drawn character's first vertex, as the code of the test font's glyph.
    std::string shown() const
    {
        std::string out;
        KzMeshStream* glyphs = item_->glyphStream();
        if (!glyphs)
            return out;
        // A character is two triangles, six vertices, so every sixth vertex begins a new one.
        for (uint32_t v = 0; v < glyphs->vertexCount(); v += 6) {
            float uv[2] = {};
            glyphs->get(v, VertexComponent::TexCoord0, uv);
            // Glyphs lie 1/128 apart in u, starting at the space: 'a' has u = 65/128, which gives
            // 32 + 65 = 97. Adding 0.5 rounds, since the cast alone would cut 64.99 to 64.
            out += char(32 + int(uv[0] * 128 + 0.5f));
        }
        return out;
    }
    StillFrameDataItem* item_ = nullptr;
};

TEST_F(StillFrameTextTest, AutoWidthMeasuresAndOtherwiseTextWrapsAtTheWidth)
{
    item_->autoWidth = true;
    ASSERT_TRUE(item_->setText("hello you", 1.0f, "menu"));
    EXPECT_TRUE(item_->showsText());
    // Each character of the test font is one unit wide and a line is 8 high, so nine characters
    // give 9 by 8.
    EXPECT_EQ(item_->width, 9.0f);
    EXPECT_EQ(item_->height, 8.0f);
    EXPECT_STREQ(item_->image().name(), "menu");

    item_->autoWidth = false;
    item_->width = 6;
    // Nine units do not fit in 6, so the text breaks at the space into two lines; the width stays
    // as set and only the height grows.
    ASSERT_TRUE(item_->setText("hello you", 1.0f, "menu"));
    EXPECT_EQ(item_->width, 6.0f);
    EXPECT_EQ(item_->height, 2 * 8.0f);
    EXPECT_EQ(item_->fontName, "menu");
}

TEST_F(StillFrameTextTest, EmptyTextRemovesTextButLeavesAPlainImage)
{
    ASSERT_TRUE(item_->setText("abc", 1.0f, "menu"));
    ASSERT_TRUE(item_->setText("", 1.0f, "menu"));
    EXPECT_FALSE(item_->showsText());
    // The font's texture goes with the text, while an image that was set as such, as on the plain
    // item below, survives an empty text.
    EXPECT_EQ(item_->image().handler(), nullptr);

    StillFrameDataItem* plain = overlay().create("plain");
    ASSERT_TRUE(plain->setTexture("logo", 0, false, false));
    EXPECT_TRUE(plain->setText("", 1.0f, "menu"));
    EXPECT_NE(plain->image().handler(), nullptr);
    EXPECT_STREQ(plain->image().fileName(), "logo");
    // An image set over a text ends the text.
    ASSERT_TRUE(item_->setText("abc", 1.0f, "menu"));
    ASSERT_TRUE(item_->setTexture("logo", 0, false, false));
    EXPECT_FALSE(item_->showsText());
}

TEST_F(StillFrameTextTest, VariablesShowTheirValueByType)
{
    struct Case {
        ScriptVariableType type;
        const char* shows;
    };
    ScriptVariable variable("v");
    variable.setNumber(3);
    ASSERT_TRUE(item_->setTextFromVariable(&variable, 1.0f, "menu"));
    EXPECT_EQ(shown(), "3.00"); // " 3.00": the leading blank is no word
    EXPECT_EQ(item_->glyphStream()->vertexCount(), 4u * 6);
    variable.setBoolean(false);
    ASSERT_TRUE(item_->setTextFromVariable(&variable, 1.0f, "menu"));
    EXPECT_EQ(shown(), "false");
    variable.setWideString(u"Wide");
    ASSERT_TRUE(item_->setTextFromVariable(&variable, 1.0f, "menu"));
    EXPECT_EQ(shown(), "Wide");
    // These types have no value to print, so the name of the type is shown instead.
    for (const Case& c : {Case{SVT_INVALID, "invalid"}, Case{SVT_ARRAY, "array"}, Case{SVT_2D_ARRAY, "2darray"}}) {
        ScriptVariable node("n", c.type);
        ASSERT_TRUE(item_->setTextFromVariable(&node, 1.0f, "menu"));
        EXPECT_EQ(shown(), c.shows);
    }
    ScriptVariable empty("e", SVT_EMPTY);
    // An empty variable acts like an empty string: the call succeeds and removes the "2darray"
    // left by the loop.
    EXPECT_TRUE(item_->setTextFromVariable(&empty, 1.0f, "menu"));
    EXPECT_FALSE(item_->showsText());

    EXPECT_FALSE(item_->setTextFromVariable(nullptr, 1.0f, "menu"));
    EXPECT_TRUE(logged("Stillframe [label] can't be set by NIL text ptr"));
}

TEST_F(StillFrameTextTest, TextIsDrawnAsItsGlyphTriangles)
{
    item_->autoWidth = true;
    item_->x = item_->y = 100;
    ASSERT_TRUE(item_->setText("abc", 1.0f, "menu"));
    frame();
    const auto draws = frameCalls("drawPrimitive");
    // Three characters of two triangles each make 6 primitives, starting at vertex 0.
    EXPECT_THAT(draws, ::testing::Contains(::testing::HasSubstr("TRIANGLELIST, 0, 6)")))
        << ::testing::PrintToString(draws);
}

TEST_F(StillFrameTextTest, ScriptsSetTextFromStringsAndVariables)
{
    // w is read between the two calls because, with auto width on, the second text would change
    // it.
    ASSERT_TRUE(run("img = stillframe:get('label') img.auto = true "
                    "a = img:setText('Hi', 1, 'menu') w = img.width "
                    "b = img:setText(globals:get('system.SF_ui_title'), 1, nil)"));
    EXPECT_EQ(global("a"), "true");
    EXPECT_EQ(global("w"), "2");
    EXPECT_EQ(global("b"), "true");
    EXPECT_EQ(shown(), "Quenmire test");
}

} // namespace
} // namespace qm::test
