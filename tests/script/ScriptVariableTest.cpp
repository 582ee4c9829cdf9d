/*
 * Runs Lua snippets against the variable roots and checks both what the script sees and what the
 * C++ tree holds afterwards. The fixture starts a small script system whose globals contain
 * "system" with a title and a volume. A snippet puts its results into Lua globals, which the test
 * reads back as text, and refusals are checked through the log. The later tests dump a node to an
 * XML file and read that file from disk.
 */
#include "ScriptFixture.h"

#include "core/file/FilePath.h"
#include "core/stream/MemoryStream.h"
#include "platform/os/NativePath.h"
#include "script/ScriptVariableText.h"

#include <fstream>
#include <sstream>

namespace qm::test {
namespace {

class ScriptVariableTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The script only has to define system_reset. If starting fails, the log is printed, since
        // it holds the reason.
        ASSERT_TRUE(start({{"main", "function system_reset() end"}})) << ::testing::PrintToString(logTexts());
    }
    ScriptVariable& globalsRoot() { return variables.globals.root(); }
};

TEST_F(ScriptVariableTest, ScriptsReadTheStoredValuesThroughTheRoots)
{
    // get() takes a dotted path or a chain of keys, and each key may be a name or an index counted
    // from 1. So (1, 1) is the first child of "system", while test(2) is false because the root
    // has a single child.
    ASSERT_TRUE(exec("title = globals:get('system.SF_ui_title').value\n"
                     "start = locales:get('menu'):get('start').value\n"
                     "kind = globals:get('system').type .. ',' .. globals:get('system', 2).type\n"
                     "byIndex = globals:get(1, 'SF_ui_title').id .. ',' .. globals:get(1, 1).id\n"
                     "volume = globals:get('system', 'volume').value\n"
                     "tests = tostring(globals:test('system.volume')) .. tostring(globals:test(2))\n"
                     "class = globals:classof()"))
        << lastError;
    EXPECT_EQ(global("title"), "Quenmire test");
    EXPECT_EQ(global("start"), "Start");
    EXPECT_EQ(global("kind"), "array,number");
    EXPECT_EQ(global("byIndex"), "SF_ui_title,SF_ui_title");
    EXPECT_EQ(global("volume"), "0.5");
    EXPECT_EQ(global("tests"), "truefalse");
    EXPECT_EQ(global("class"), "Variable");
}

TEST_F(ScriptVariableTest, AssignmentsSetTheChangedFlagAndReportAnotherType)
{
    // Only the value assignment takes effect. The id and type assignments change nothing: the node
    // is still found under its old name below, and its type is the SVT_NUMBER that came from
    // storing 5.
    ASSERT_TRUE(exec("v = globals:get('system.SF_ui_title'); v.value = 5; v.id = 'renamed'; v.type = 'string'"))
        << lastError;
    ScriptVariable* title = globalsRoot().get("system.SF_ui_title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(logged("New cell value has another type"));
    EXPECT_EQ(title->type(), SVT_NUMBER);
    EXPECT_FLOAT_EQ(title->number(), 5.0f);
    EXPECT_TRUE(title->changed());
    // Clears the first report, so the messages below must come from the second assignment, number
    // back to string. The Lua global v still refers to the same node.
    log.clear();
    ASSERT_TRUE(exec("v.value = 'back'"));
    EXPECT_TRUE(logged("Reached error at variable [globals.root.system.SF_ui_title]"));
    EXPECT_TRUE(logged("New cell value has another type"));
    EXPECT_EQ(title->toText(), "back");
}

// Any other value frees only a string's text; other types keep their value.
TEST_F(ScriptVariableTest, AnUnsupportedValueFreesOnlyAStringsText)
{
    // Neither nil nor a table can be stored. The number keeps 0.5, while the string loses its text
    // but stays a string.
    ASSERT_TRUE(exec("globals:get('system.volume').value = nil; globals:get('system.SF_ui_title').value = {}"));
    EXPECT_FLOAT_EQ(globalsRoot().get("system.volume")->number(), 0.5f);
    ScriptVariable* title = globalsRoot().get("system.SF_ui_title");
    EXPECT_EQ(title->type(), SVT_STRING);
    EXPECT_EQ(title->toText(), "");
}

TEST_F(ScriptVariableTest, MissingPathsAreReportedAtEveryLevelWithTheRestOfThePath)
{
    // The whole log is compared below, so nothing from start-up may remain in it.
    log.clear();
    ASSERT_TRUE(exec("missing = globals:get('system.nothing.deeper')"));
    EXPECT_EQ(global("missing"), "nil");
    const auto texts = logTexts();
    // The innermost node reports first: "system" fails on "nothing.deeper", then the root reports
    // the full path it was given. Each report is four records, with the frame lines included.
    const std::vector<std::string> expected = {
        "\n\n\n--------------------------------------------------------------------------------",
        "Reached error at variable [globals.root.system]",
        "Variable path [nothing.deeper] is invalid",
        "--------------------------------------------------------------------------------\n\n\n",
        "\n\n\n--------------------------------------------------------------------------------",
        "Reached error at variable [globals.root]",
        "Variable path [system.nothing.deeper] is invalid",
        "--------------------------------------------------------------------------------\n\n\n",
    };
    EXPECT_EQ(texts, expected);
    log.clear();
    // The first key already fails, so the second one meets a null child, which gets its own
    // message.
    ASSERT_TRUE(exec("missing = globals:get(7, 1)"));
    EXPECT_TRUE(logged("Cannot find variable by index [7]"));
    EXPECT_TRUE(logged("Script variable child has NULL PTR"));
}

TEST_F(ScriptVariableTest, ChangedGlobalsRoundTripThroughTheSaveForm)
{
    // One change also alters the type, string to number, so the round trip must carry types as
    // well as values. 0.25 is exact in binary.
    ASSERT_TRUE(exec("globals:get('system.SF_ui_title').value = 5; globals:get('system.volume').value = 0.25"));
    MemoryStream saved;
    const int32_t written = variables.globals.writeChanged(saved);
    ASSERT_GT(written, 0);

    // A second tree from the same database starts with the stored values, so any difference below
    // comes from the save alone.
    ScriptGlobals fresh(db);
    ASSERT_TRUE(fresh.initialize());
    saved.setPosition(0);
    EXPECT_EQ(fresh.readChanged(saved), written);
    ScriptVariable* title = fresh.root().get("system.SF_ui_title");
    EXPECT_EQ(title->type(), SVT_NUMBER);
    EXPECT_FLOAT_EQ(title->number(), 5.0f);
    // Restored nodes stay flagged, so a later save includes them again.
    EXPECT_TRUE(title->changed());
    EXPECT_FLOAT_EQ(fresh.root().get("system.volume")->number(), 0.25f);
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// A file that cannot be opened yields an empty string, so the searches in the tests fail instead
// of passing by accident.
std::string readNative(const std::string& enginePath)
{
    std::ifstream in(os::toNativePath(enginePath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ScriptVariableTest, DumpWritesTheNodeAsXmlNamedAfterItsPath)
{
    ASSERT_TRUE(exec("ok = globals:get('system'):dump(false)")) << lastError;
    EXPECT_EQ(global("ok"), "true");
    EXPECT_EQ(std::string(paths.get(AppPaths::kVariableDumpName)), "globals.root.system");
    FilePath file(paths.get(AppPaths::kVariableDump));
    // The stored path is used with its extension replaced by .xml to find the file that was
    // written.
    file.setExtension(".xml");
    const std::string xml = readNative(file.toString());
    EXPECT_NE(xml.find("href='..\\..\\..\\.doc\\xsl\\vardump.xsl'"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<globals>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<value>Quenmire test</value>"), std::string::npos) << xml;
    // The dump prints numbers with four decimals, unlike toText(), which gives six.
    EXPECT_NE(xml.find("<value>0.5000</value>"), std::string::npos) << xml;
}

TEST_F(ScriptVariableTest, ADumpNamedAfterHostileNodeNamesStaysInItsFolder)
{
    // Becomes the second child of the root, after "system", which is why the script asks for index
    // 2.
    globalsRoot().addChild("..\\..\\x:y/z", SVT_BOOLEAN);
    ASSERT_TRUE(exec("ok = globals:get(2):dump(true)")) << lastError;
    EXPECT_EQ(global("ok"), "true");
    // Backslash, colon and slash each become an underscore and dots stay. The name turns into
    // ".._.._x_y_z", and the dot that joins it to "globals.root" makes three dots in a row.
    EXPECT_EQ(std::string(paths.get(AppPaths::kVariableDumpName)), "globals.root..._.._x_y_z");
    const std::string xml = readNative(paths.get(AppPaths::kVariableValueDump));
    // Inside the XML the id keeps the original characters; only the file name is altered.
    EXPECT_NE(xml.find("<var id='..\\..\\x:y/z' type='boolean'>"), std::string::npos) << paths.get(AppPaths::kVariableValueDump);
}

} // namespace
} // namespace qm::test
