/*
 * Drives the animations object from Lua: counting, naming by position, and what a kept handle
 * answers once the C++ list is gone. SetUp() writes the package, then sets the registration, then
 * starts the scripts.
 */
#include "AnimFiles.h"
#include "ScriptFixture.h"
#include "animation/AnimationFileList.h"
#include "animation/AnimationsBinding.h"
#include "script/ScriptRegistrations.h"

#include <memory>

namespace qm::test {
namespace {

class AnimationsScriptTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        const std::vector<uint8_t> bytes = fileBytes(movingAnimation(2, {"root"}));
        writePackage(1, {ScriptFixture::bytes(".ani4", "", "walk", bytes),
                            ScriptFixture::bytes(".ani4", "", "run", bytes)});
        // Has to be in place before start(). The callback reaches the list through this fixture,
        // so files must not be empty when it runs.
        host.registrations().set(ScriptRegistrations::kAnimations,
            [this](lua_State* L) { registerAnimationsScriptClass(L, *files); });
        const char* main = "function system_script_precompilation() end\nfunction system_reset() end\n";
        ASSERT_TRUE(start({{"main", main}})) << ::testing::PrintToString(logTexts());
    }

    // Held by pointer so that a test can destroy the list while Lua keeps its handle.
    std::unique_ptr<AnimationFileList> files = std::make_unique<AnimationFileList>(db);
};

TEST_F(AnimationsScriptTest, ListsThePackagedAnimationsFromOne)
{
    ASSERT_TRUE(exec("c = animations:classof() .. ' ' .. animations:count()\n"
                     "a = animations:name(1) .. ' ' .. animations:name(2)\n"
                     "e = animations:name(0) .. ' ' .. animations:name(3)\n"))
        << lastError;
    EXPECT_EQ(global("c"), "Animations 2");
    // Either package order passes.
    EXPECT_TRUE(global("a") == "walk run" || global("a") == "run walk") << global("a");
    EXPECT_EQ(global("e"), "Invalid INDEX Invalid INDEX");
}

TEST_F(AnimationsScriptTest, KeptHandleAnswersNilOnceReleased)
{
    ASSERT_TRUE(exec("kept = animations")) << lastError;
    files.reset();
    // The call on the released object raises no script error; it gives nil and leaves a log line.
    ASSERT_TRUE(exec("n = kept:count()\nr = tostring(n)")) << lastError;
    EXPECT_EQ(global("r"), "nil");
    EXPECT_TRUE(logged("Animations: object was released"));
}

} // namespace
} // namespace qm::test
