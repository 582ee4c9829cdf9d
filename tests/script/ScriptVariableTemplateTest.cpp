/*
 * Checks the global variable tree from C++: loading it from compiled bytes, attaching resources to
 * it, converting values, measuring arrays, and saving and rereading changed nodes. Input is either
 * variable text compiled by a helper or bytes written field by field, which lets malformed data be
 * built as well. Tests compare the returned byte count or error code, the resulting tree and the
 * captured log. Each test gets a fresh ScriptGlobals that starts without a tree, and some of them
 * depend on that.
 */
#include "ScriptFixture.h"

#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "resources/FilePackageDBData.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptVariableFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace {

// Declaration order matters: db is built from paths and globals from db. TearDown clears the
// current log before the members are destroyed, so Log is not left pointing at a dead object.
class ScriptVariableTemplateTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setCurrent(&log); }
    void TearDown() override { Log::setCurrent(nullptr); }

    // A stream positioned at 0 holding what the writer function wrote.
    template <class Write>
    static MemoryStream bytes(Write write)
    {
        MemoryStream stream;
        StreamWriter writer(stream);
        write(writer);
        stream.setPosition(0);
        return stream;
    }
    // Writes a node that has no value: length byte, name, type, child count. A value would sit
    // between type and child count, so nodes with one are written field by field in the tests.
    static void node(StreamWriter& w, const std::string& name, uint32_t type, uint32_t children)
    {
        w.u8(uint8_t(name.size())).bytes(name.data(), int32_t(name.size())).u32(type).u32(children);
    }
    void loadText(const std::string& text)
    {
        const std::vector<uint8_t> file = test::compileVariableText(text);
        MemoryStream stream(file.data(), int32_t(file.size()));
        // Success means that the whole compiled file was consumed. ASSERT returns from this helper
        // alone, so the calling test still runs on after a failure here.
        ASSERT_EQ(globals.readSingleFile(stream, "globals", 0), stream.size());
    }
    bool logged(const std::string& text) const
    {
        const auto records = log.records();
        return std::any_of(records.begin(), records.end(), [&](const LogRecord& r) { return r.text == text; });
    }

    Log log;
    AppPaths paths;
    FilePackageDBData db{paths};
    ScriptGlobals globals{db};
};

TEST_F(ScriptVariableTemplateTest, MalformedSingleFilesAreStreamErrors)
{
    const std::vector<MemoryStream> cases = [] {
        std::vector<MemoryStream> c;
        c.push_back(bytes([](StreamWriter& w) { node(w, std::string(64, 'n'), SVT_EMPTY, 0); }));
        c.push_back(bytes([](StreamWriter& w) { node(w, "root", 8, 0); }));
        // Claims 0x10000000 children with nothing behind the count, so the read must end in an
        // error when the data runs out.
        c.push_back(bytes([](StreamWriter& w) { node(w, "root", SVT_ARRAY, 0x10000000); }));
        // The string claims 500 bytes, but only 9 follow: 5 of text and 4 of child count.
        c.push_back(bytes([](StreamWriter& w) {
            w.u8(4).bytes("root", 4).u32(SVT_STRING).u16(500).bytes("short", 5).u32(0);
        }));
        // Every level is well formed and the data is complete, so what is wrong here is the
        // nesting of 200 arrays.
        c.push_back(bytes([](StreamWriter& w) {
            for (int depth = 0; depth < 200; ++depth)
                node(w, "a", SVT_ARRAY, 1);
            node(w, "leaf", SVT_EMPTY, 0);
        }));
        return c;
    }();
    for (const MemoryStream& c : cases) {
        MemoryStream stream(c.data(), const_cast<MemoryStream&>(c).size());
        // Without this, the message logged for an earlier case would satisfy the check for a later
        // one.
        log.clear();
        EXPECT_EQ(globals.readSingleFile(stream, "globals", 0), -1);
        EXPECT_TRUE(logged("Can't read single-file variables [globals] data"));
        // A failed read leaves no partial tree behind.
        EXPECT_EQ(globals.tree(), nullptr);
    }
}

TEST_F(ScriptVariableTemplateTest, ConversionsFollowTheType)
{
    // The wide text is given as UTF-8: bytes d0 af are U+042F. toText() returns it as the single
    // byte df, its Windows-1251 code, while toWideText() keeps the UTF-16 character.
    loadText("empty = empty\nyes = true\nblank = \"\"\ntext = \"2.5\"\nwide = L\"\xd0\xaf\"\nzero = 0\nlist {\n}\n");
    struct Case {
        const char* path;
        const char* text;
        bool isTrue;
        bool toBoolean;
        float number;
    };
    // isTrue() and toBoolean() part ways on strings: "blank" and "wide" are not true, yet both
    // convert to true. An array converts to the word "array" and to number 0.
    const Case cases[] = {
        {"empty", "", false, false, 0.0f},      {"yes", "true", true, true, 1.0f},
        {"blank", "", false, true, 0.0f},       {"text", "2.5", true, true, 2.5f},
        {"wide", "\xdf", false, true, 0.0f},    {"zero", "0.000000", false, false, 0.0f},
        {"list", "array", false, false, 0.0f},
    };
    for (const Case& c : cases) {
        ScriptVariable* v = globals.root().get(c.path);
        ASSERT_NE(v, nullptr) << c.path;
        EXPECT_EQ(v->toText(), c.text) << c.path;
        EXPECT_EQ(v->isTrue(), c.isTrue) << c.path;
        EXPECT_EQ(v->toBoolean(), c.toBoolean) << c.path;
        EXPECT_FLOAT_EQ(v->toNumber(), c.number) << c.path;
    }
    EXPECT_EQ(globals.root().get("wide")->toWideText(), u"\u042f");
}

// For a table, width is the number of rows (3) and height is 4, the size of r1, which is both the
// first and the longest row. A plain array is one wide and as high as its child count, and a
// number has width 0.
TEST_F(ScriptVariableTemplateTest, ArraysAnswerWidthAndHeight)
{
    loadText("grid table {\n"
             "  r1 {\n a = 1\n b = 2\n c = 3\n d = 4\n }\n"
             "  r2 {\n a = 1\n }\n"
             "  r3 {\n }\n"
             "}\n"
             "list {\n x = 1\n y = 2\n}\n");
    EXPECT_EQ(globals.root().get("grid")->width(), 3);
    EXPECT_EQ(globals.root().get("grid")->height(), 4);
    EXPECT_EQ(globals.root().get("list")->width(), 1);
    EXPECT_EQ(globals.root().get("list")->height(), 2);
    EXPECT_EQ(globals.root().get("list.x")->width(), 0);
}

TEST_F(ScriptVariableTemplateTest, AttachingCreatesTheLowerCasePathOnceUnlessUpdating)
{
    // Resource layout: u16 path length, the path to attach under, then one number node named
    // "speed" with its value and no children.
    const auto resource = [](const std::string& path, float value) {
        return bytes([&](StreamWriter& w) {
            w.u16(uint16_t(path.size())).bytes(path.data(), int32_t(path.size()));
            w.u8(5).bytes("speed", 5).u32(SVT_NUMBER).f32(value).u32(0);
        });
    };
    MemoryStream first = resource("Items.Sword", 1.0f);
    // The third argument decides what happens to an element that already exists: 0 refuses it, 1
    // overwrites its value. Success returns 0 here, not a byte count.
    EXPECT_EQ(globals.loadResource(first, "sword", 0), 0);
    ScriptVariable* speed = globals.root().get("items.sword.speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(globals.root().get("items")->type(), SVT_ARRAY);

    MemoryStream twice = resource("items.sword", 2.0f);
    EXPECT_LT(globals.loadResource(twice, "sword", 0), 0);
    EXPECT_TRUE(logged("Try to twice attach existing element [speed]"));
    EXPECT_TRUE(logged("Fail, while attach variable [sword] data"));

    MemoryStream update = resource("items.sword", 3.0f);
    EXPECT_EQ(globals.loadResource(update, "sword", 1), 0);
    EXPECT_FLOAT_EQ(globals.root().get("items.sword.speed")->number(), 3.0f);
    EXPECT_TRUE(logged("Update variable value [speed]"));

    // Six bytes hold the u16 length, which says 11, and just the first 4 characters of the path.
    MemoryStream cut(update.data(), 6);
    EXPECT_LT(globals.loadResource(cut, "cut", 0), 0);
    EXPECT_TRUE(logged("Can't read script variables data from variable resource [cut]"));
}

// Attach paths nest no deeper than a single file may, and full paths fit 1023 characters.
TEST_F(ScriptVariableTemplateTest, AttachPathsAreLimitedInDepthAndLength)
{
    const auto resource = [](const std::string& path) {
        return bytes([&](StreamWriter& w) {
            w.u16(uint16_t(path.size())).bytes(path.data(), int32_t(path.size()));
            w.u8(1).bytes("v", 1).u32(SVT_NUMBER).f32(1.0f).u32(0);
        });
    };
    // Builds 64 names joined by dots, 127 characters; one more name is refused below.
    std::string deepest = "p";
    for (int i = 1; i < 64; ++i)
        deepest += ".p";
    // Three refusals: the longest path a u16 length can state, made of empty names; 65 levels; and
    // 1020 characters, which "globals.root." and ".v" bring to 1035, past 1023.
    for (const std::string& path : {std::string(65535, '.'), deepest + ".p", std::string(1020, 'a')}) {
        MemoryStream stream = resource(path);
        EXPECT_LT(globals.loadResource(stream, "deep", 0), 0) << path.size();
    }
    EXPECT_TRUE(logged("Can't read script variables data from variable resource [deep]"));
    // The refused paths must not leave their first levels behind in the tree.
    EXPECT_EQ(globals.root().children().size(), 0u);

    MemoryStream fits = resource(deepest);
    ASSERT_EQ(globals.loadResource(fits, "deep", 0), 0);
    ScriptVariable* leaf = globals.root().get((deepest + ".v").c_str());
    ASSERT_NE(leaf, nullptr);
    // The save form holds changed nodes, and loading alone does not set the flag.
    leaf->setChanged(true);
    MemoryStream saved;
    ASSERT_GT(globals.writeChanged(saved), 0);
    saved.setPosition(0);
    EXPECT_EQ(globals.readChanged(saved), saved.size());
    EXPECT_EQ(ScriptVariable::fullPath(leaf).value_or(""), "globals.root." + deepest + ".v");
}

// A changed node whose path the reader would refuse is left out, so the rest of the save still loads.
TEST_F(ScriptVariableTemplateTest, ChangedNodesWithOverlongPathsAreNotSaved)
{
    ScriptVariable* node = &globals.root();
    // 40 names of 60 characters with 39 dots make 2439 characters, well past the 1023 limit.
    for (int i = 0; i < 40; ++i)
        node = &node->addChild(std::string(60, char('a' + i % 26)), SVT_ARRAY);
    node->setChanged(true);
    ScriptVariable& near = globals.root().addChild("near");
    near.setNumber(2.0f);
    near.setChanged(true);
    MemoryStream saved;
    ASSERT_GT(globals.writeChanged(saved), 0);
    saved.setPosition(0);
    EXPECT_EQ(globals.readChanged(saved), saved.size());
    // The save starts with a u32 entry count, low byte first, so this byte is the count. It must
    // match the entries really written, not the nodes flagged.
    EXPECT_EQ(saved.data()[0], 1); // one entry
}

TEST_F(ScriptVariableTemplateTest, SavedEntriesOfDeletedVariablesAreSkippedAndLongPathsRefused)
{
    loadText("a = 1\nb = 2\n");
    // A saved entry is a u32 path length, the path relative to the root, the type and the value.
    const auto entry = [](StreamWriter& w, const std::string& path, float value) {
        w.u32(uint32_t(path.size())).bytes(path.data(), int32_t(path.size())).u32(SVT_NUMBER).f32(value);
    };
    MemoryStream save = bytes([&](StreamWriter& w) {
        w.u32(2);
        // The reader has to step over the value of the deleted variable too, or the entry for "b"
        // would be read from the wrong place.
        entry(w, "gone", 7.0f);
        entry(w, "b", 9.0f);
    });
    EXPECT_EQ(globals.readChanged(save), save.size());
    EXPECT_TRUE(logged("Variable format changed: Ignoring deleted variable [gone]"));
    EXPECT_FLOAT_EQ(globals.root().get("b")->number(), 9.0f);
    EXPECT_TRUE(globals.root().get("b")->changed());
    EXPECT_FALSE(globals.root().get("a")->changed());

    MemoryStream longPath = bytes([&](StreamWriter& w) {
        w.u32(1);
        entry(w, std::string(2048, 'a'), 1.0f);
    });
    EXPECT_EQ(globals.readChanged(longPath), -1);
    // Type 9 is unknown, so the size of what follows cannot be known and the read is refused.
    MemoryStream badType = bytes([&](StreamWriter& w) { w.u32(1).u32(1).bytes("a", 1).u32(9); });
    EXPECT_EQ(globals.readChanged(badType), -1);
}

TEST_F(ScriptVariableTemplateTest, WithoutATreeTheSaveFormsAndTheSingleFileWriterRefuse)
{
    MemoryStream stream;
    EXPECT_EQ(globals.writeChanged(stream), -1);
    EXPECT_TRUE(logged("[Game global variables data] data not created"));
    EXPECT_EQ(globals.writeSingleFile(stream, "globals"), -1);
    EXPECT_TRUE(logged("Can't write single data package to globals: Create first"));
    EXPECT_EQ(globals.readSingleFile(stream, "globals", 1), -1);
}

} // namespace
} // namespace qm
