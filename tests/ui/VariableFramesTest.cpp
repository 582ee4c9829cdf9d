// Still frames built from a variable table: rows, names, skipped rows, texts from the
// localisation tree, and the reports that make the call answer false.
#include "OverlayFixture.h"

#include "script/ScriptVariable.h"
#include "script/ScriptVariableText.h"
#include "ui/VariableFrames.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

// A test writes its columns as script text, build() parses them into a table and hands it to the
// builder, and the test then looks up the created items by name.
struct VariableFramesTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        extraFiles = {bytes(".font4", "", "menu", testFont())};
        // onPress stores the name of the image it was called with in the global clicked, so a test
        // can read back which image took the click.
        ASSERT_TRUE(startOverlay({{"menu", dds()}, {"button", dds()}},
                                 "clicked = ''\nfunction onPress(img) clicked = img:getName() end\n"));
        ScriptVariableText parser;
        // This nesting is what the dotted way "menu.start" in a text cell leads to; "menu.nothing"
        // has no entry here.
        ASSERT_TRUE(parser.parse("menu {\n start = \"Start\"\n}\n", locales)) << parser.error();
    }
    // The table's columns, each "name { cells }" with one cell a line.
    bool build(const std::string& columns)
    {
        ScriptVariable root("root", SVT_ARRAY);
        ScriptVariableText parser;
        // EXPECT rather than ASSERT, since ASSERT macros return without a value and this method
        // returns bool.
        EXPECT_TRUE(parser.parse("screen {\n sf {\n" + columns + " }\n}\n", root)) << parser.error();
        return buildFramesFromVariable(*root.findChild("screen"), overlay(), &locales);
    }
    static std::string column(const std::string& name, const std::vector<std::string>& cells)
    {
        std::string out = "  " + name + " {\n";
        // Cells are named from "1" upwards, so {"5", "7"} becomes "1" = 5 and "2" = 7. The cell
        // text goes in unquoted: a string cell must bring its own quotes, while the bare word
        // empty marks a cell without a value.
        for (size_t i = 0; i < cells.size(); ++i)
            out += "   \"" + std::to_string(i + 1) + "\" = " + cells[i] + "\n";
        return out + "  }\n";
    }
    static std::string required(int rows)
    {
        std::string out;
        // The two image sizes are picked out by their first letter and get 64, the four texture
        // columns get 32. Each coordinate is thus half the image.
        for (const char* name : {"u", "v", "du", "dv", "image_dx", "image_dy"})
            out += column(name, std::vector<std::string>(size_t(rows), name[0] == 'i' ? "64" : "32"));
        return out;
    }

    ScriptVariable locales{"locales", SVT_ARRAY};
};

TEST_F(VariableFramesTest, RowsBuildImagesAndTheirTexts)
{
    // The columns differ in length on purpose: name has three cells, tag has four, and row 3 has a
    // filled ignore cell. That cell holds false and the row is still dropped, so the count below
    // is btn1, btn2 and btn2_text.
    const bool ok = build(column("name", {"\"btn\"", "\"btn\"", "\"skip\""}) +
                          column("tag", {"1", "2", "3", "4"}) + required(4) +
                          column("image", {"\"button\"", "\"button\"", "\"button\"", "\"button\""}) +
                          column("ignore", {"empty", "empty", "false"}) +
                          column("order", {"5", "7", "9"}) + column("x", {"100", "200", "300"}) +
                          column("onDown", {"\"onPress\"", "\"onPress\"", "empty"}) +
                          column("text", {"empty", "\"menu.start\"", "empty"}) + column("font", {"empty", "\"menu\""}));
    EXPECT_TRUE(ok) << ::testing::PrintToString(logTexts());
    // The first column has 3 cells: at most 3 rows; the third is ignored.
    EXPECT_EQ(overlay().count(), 3);
    // An item's name is its name cell followed by its tag, which keeps the two "btn" rows apart;
    // the text adds "_text" to that.
    StillFrameDataItem* first = item("btn1");
    StillFrameDataItem* second = item("btn2");
    StillFrameDataItem* text = item("btn2_text");
    ASSERT_TRUE(first && second && text);
    // du 32 over image_dx 64 gives 0.5.
    EXPECT_EQ(second->frame.dx, 0.5f);
    EXPECT_EQ(second->order, 7);
    // One above the order cell of 7; the text's order below is that same 8.
    EXPECT_EQ(second->particleOrder, 8);
    EXPECT_EQ(second->tag, 2);
    EXPECT_EQ(text->order, 8);
    EXPECT_EQ(text->attachedImage(), second);
    // The table has no colour columns, so this is the red a text gets without them.
    EXPECT_EQ(text->color.r, 0.0f);
    EXPECT_TRUE(text->showsText());
    EXPECT_STREQ(text->image().name(), "menu");
    // The text's clicks reach the image's handler.
    overlay().sendEvent(text, S_EVENT_MOUSE_DOWN);
    // The name is "btn2" and not "btn2_text", so the handler was called with the image although
    // the event was sent to the text.
    EXPECT_EQ(global("clicked"), "btn2");
}

// Row a has no image and so creates neither an image nor a text. Row b has an image but an unknown
// text, which makes the call answer false while both of its items are still created.
TEST_F(VariableFramesTest, RowsWithoutImageOrWithAMissingTextAreHandled)
{
    const bool ok = build(column("name", {"\"a\"", "\"b\""}) + column("tag", {"1", "2"}) + required(2) +
                          column("image", {"empty", "\"button\""}) + column("text", {"empty", "\"menu.nothing\""}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(item("a1"), nullptr);
    EXPECT_EQ(item("a1_text"), nullptr);
    ASSERT_NE(item("b2_text"), nullptr);
    EXPECT_FALSE(item("b2_text")->showsText());
    EXPECT_TRUE(loggedContaining("Can't find localization with way [menu.nothing]"));
}

TEST_F(VariableFramesTest, MissingTableOrColumnsAreReported)
{
    ScriptVariable bare("bare", SVT_ARRAY);
    // A table without the "sf" child fails before a row is looked at.
    EXPECT_FALSE(buildFramesFromVariable(bare, overlay(), &locales));
    EXPECT_TRUE(logged("Can't find variable child [sf]"));
    // No texture columns: the row is reported and skipped.
    EXPECT_FALSE(build(column("name", {"\"c\""}) + column("tag", {"1"}) + column("image", {"\"button\""})));
    EXPECT_EQ(item("c1"), nullptr);
    EXPECT_TRUE(loggedContaining("has no [u] column"));
    // A string column holding a number is reported; the row goes on.
    EXPECT_FALSE(build(column("name", {"\"d\""}) + column("tag", {"1"}) + required(1) +
                       column("image", {"\"button\""}) + column("onOver", {"5"})));
    // The bad onOver cell costs the answer but not the image, unlike the missing u column above,
    // which costs the whole row.
    EXPECT_NE(item("d1"), nullptr);
    EXPECT_TRUE(loggedContaining("Expected type [string]"));
}

TEST_F(VariableFramesTest, ZeroImageSizesAndHugeIntegersAreBounded)
{
    // Only the texture columns are shared by both rows; the image sizes are given separately
    // because the first row needs a zero.
    std::string texture;
    for (const char* name : {"u", "v", "du", "dv"})
        texture += column(name, {"32", "32"});
    const bool ok = build(column("name", {"\"e\"", "\"f\""}) + column("tag", {"1", "1e10"}) + texture +
                          column("image_dx", {"0", "64"}) + column("image_dy", {"64", "64"}) +
                          column("image", {"\"button\"", "\"button\""}) + column("order", {"5", "1e10"}));
    // The zero image_dx of row 1 would be a divisor, so that row is reported and dropped while row
    // 2 is still built.
    EXPECT_FALSE(ok);
    EXPECT_EQ(item("e1"), nullptr);
    EXPECT_TRUE(logged("image_Create(): row 1 has no finite texture rectangle (image_dx 0, image_dy 64): skipped"));
    // Integer cells beyond the int range stop at the largest float below 2^31.
    StillFrameDataItem* big = item("f2147483520");
    // Floats just below 2^31 lie 128 apart, so the largest one is 2147483648 - 128 = 2147483520.
    // The tag 1e10 stops there and shows up in the name; the order stops there too, which leaves
    // room for the particle order's + 1 within an int.
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->order, 2147483520);
    EXPECT_EQ(big->particleOrder, 2147483521);
}

} // namespace
} // namespace qm::test
