/*
 * Checks the parser that turns variable text into a tree, without any script system or log. The
 * caller owns the root and the parser adds children to it, keeping the attach path and the error
 * text on itself for reading afterwards. The first test covers the accepted forms, the second the
 * refusals and their messages.
 */
#include "script/ScriptVariable.h"
#include "script/ScriptVariableText.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ScriptVariableText, ReadsEveryItemKindIntoTheTree)
{
    ScriptVariable root("root", SVT_ARRAY);
    ScriptVariableText parser;
    ASSERT_TRUE(parser.parse("# comment\n"
                             "@attach Items.Swords\n"
                             "sword {\n"
                             "  title = \"Blade \\\"one\\\"\"\n"
                             "  wide = L\"\xd0\x96\"\n"
                             "  weight = -2.5\n"
                             "  sharp = true\n"
                             "  \"\" = empty\n"
                             "  grid table {\n"
                             "    row {\n"
                             "    }\n"
                             "  }\n"
                             "}\n",
                             root))
        << parser.error();
    EXPECT_TRUE(parser.hasAttach());
    // The parser keeps the case of the path as written.
    EXPECT_EQ(parser.attachPath(), "Items.Swords");
    ScriptVariable* sword = root.get("sword");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->type(), SVT_ARRAY);
    EXPECT_EQ(sword->get("title")->text(), "Blade \"one\"");
    EXPECT_EQ(sword->get("wide")->wideText(), u"\u0416");
    EXPECT_FLOAT_EQ(sword->get("weight")->number(), -2.5f);
    EXPECT_TRUE(sword->get("sharp")->boolean());
    // Children keep the order of the text. The node with the empty name is reached by position:
    // title, wide, weight and sharp are 0 to 3, so it is 4.
    EXPECT_EQ(sword->children()[4].name(), "");
    EXPECT_EQ(sword->children()[4].type(), SVT_EMPTY);
    EXPECT_EQ(sword->get("grid")->type(), SVT_2D_ARRAY);
}

TEST(ScriptVariableText, ErrorsNameTheLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a = \n", "line 1: expected '= value', '{' or 'table {' after the name"},
        {"a = 1x\n", "line 1: expected '= value', '{' or 'table {' after the name"},
        {"\n}\n", "line 2: '}' without an open array"},
        {"a {\n", "line 1: missing '}'"},
        {"a = \"open\n", "line 1: expected '= value', '{' or 'table {' after the name"},
    };
    for (const auto& [text, message] : cases) {
        ScriptVariable root("root", SVT_ARRAY);
        ScriptVariableText parser;
        EXPECT_FALSE(parser.parse(text, root)) << text;
        EXPECT_EQ(parser.error(), message) << text;
    }
    ScriptVariable root("root", SVT_ARRAY);
    ScriptVariableText parser;
    // A name of 64 characters is refused, as it is in the binary form.
    EXPECT_FALSE(parser.parse(std::string(64, 'n') + " = 1", root));
}

} // namespace
} // namespace qm
