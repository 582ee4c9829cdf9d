/*
 * Runs Lua snippets against the Morph class, registered over a list with one packaged lip-sync
 * file, and reads the results back from script globals.
 */
#include "ScriptFixture.h"
#include "animation/MorphFileList.h"
#include "script/ScriptRegistrations.h"

#include <memory>

namespace qm::test {
namespace {

// The class "Morph" over the packaged lip-sync files; the global "morphs" kept by a script
// past the list's release answers nil.
class MorphScriptTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        writePackage(1, {ScriptFixture::bytes(".lip", "", "hello", {1, 2, 3, 4})});
        // Set before start(), so that the scripts find the class. The list is looked up through
        // the fixture when the callback runs, not now.
        host.registrations().set(ScriptRegistrations::kMorph,
                                 [this](lua_State* L) { registerMorphScriptClass(L, *files); });
        const char* main = "function system_script_precompilation() end\nfunction system_reset() end\n";
        ASSERT_TRUE(start({{"main", main}})) << ::testing::PrintToString(logTexts());
    }

    // Held by pointer so that a test can release the list while the script still keeps a handle to
    // it.
    std::unique_ptr<MorphFileList> files = std::make_unique<MorphFileList>(db);
};

TEST_F(MorphScriptTest, ListsTheLipFilesFromOneAndAKeptHandleAnswersNilOnceReleased)
{
    // With one file, index 1 is the sole valid one; 0 and 2 test both sides of the range.
    ASSERT_TRUE(exec("c = morphs:classof() .. ' ' .. morphs:count() .. ' ' .. morphs:name(1)\n"
                     "e = morphs:name(0) .. ' ' .. morphs:name(2)\n"
                     "kept = morphs"))
        << lastError;
    EXPECT_EQ(global("c"), "Morph 1 hello");
    EXPECT_EQ(global("e"), "Invalid INDEX Invalid INDEX");
    files.reset();
    ASSERT_TRUE(exec("r = tostring(kept:count()) .. ' ' .. tostring(kept:name(1))")) << lastError;
    EXPECT_EQ(global("r"), "nil nil");
    EXPECT_TRUE(logged("Morph: object was released"));
}

} // namespace
} // namespace qm::test
