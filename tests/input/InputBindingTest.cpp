/*
 * Runs small Lua chunks against the input classes and compares what the script reads with the
 * state of the C++ devices behind them. A fresh Lua state is bound to the fixture's devices for
 * every test, and eval turns a chunk's result into text, so most checks are plain string
 * comparisons. Writes made from Lua are verified on the device objects or by a second chunk, as
 * the state lives for the whole test.
 */
#include "InputTestFixture.h"

#include "input/InputBinding.h"

#include <luabind/luabind.hpp>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace qm::test {
namespace {

// The four input classes in their slot order over a bare state, with `input` set.
class InputBinding : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        state_ = luaL_newstate();
        // The standard libraries supply the tostring that eval needs, and luabind has to be opened
        // before any class is registered.
        luaL_openlibs(state_);
        luabind::open(state_);
        registerInputCoreClass(state_, *devices);
        registerInputSetupClass(state_);
        registerInputCursorClass(state_);
        registerInputButtonClass(state_);
    }

    void TearDown() override
    {
        // The state is closed first, because its bindings refer to the devices, which belong to
        // the base fixture.
        lua_close(state_);
        InputTest::TearDown();
    }

    // The chunk's first result as text ("nil" for nil); a Lua error fails the test.
    std::string eval(const std::string& chunk)
    {
        lua_settop(state_, 0);
        // One result is requested, so a chunk without a return is padded with nil and eval answers
        // "nil".
        if (luaL_loadstring(state_, chunk.c_str()) != 0 || lua_pcall(state_, 0, 1, 0) != 0) {
            ADD_FAILURE() << chunk << ": " << lua_tostring(state_, -1);
            return "error";
        }
        if (lua_isnil(state_, -1))
            return "nil";
        lua_getglobal(state_, "tostring");
        // Moves tostring below the value, the order lua_call expects: function first, then its
        // argument.
        lua_insert(state_, -2);
        lua_call(state_, 1, 1);
        return lua_tostring(state_, -1);
    }

    lua_State* state_ = nullptr;
};

TEST_F(InputBinding, ClassNamesAndButtonRecords)
{
    EXPECT_EQ(eval("return input:classof()"), "InputCore");
    EXPECT_EQ(eval("return input.cursor:classof()"), "InputCursor");
    EXPECT_EQ(eval("return input.setup:classof()"), "InputSetup");
    EXPECT_EQ(eval("return input.button:classof()"), "InputButton");
    EXPECT_EQ(eval("return input.button:get(3):classof()"), "InputButtonSetup");
    // 7 has no constant but a record: the jump button, unbound by default.
    EXPECT_EQ(eval("return input.button:get(7).action0"), "154");
    EXPECT_EQ(eval("return input.button:get(InputButton.btnMoveFw).action1"), "118");
    EXPECT_EQ(eval("return InputButton.btnQuitGame"), "59");
    EXPECT_EQ(eval("return InputButton.btnHint"), "8");
    // Valid ids run from 0 to 59, btnQuitGame being the last. Both ids outside give nil and a log
    // line, which makes the count of 2 below.
    EXPECT_EQ(eval("return input.button:get(60)"), "nil");
    EXPECT_EQ(eval("return input.button:get(-1)"), "nil");
    const std::vector<std::string> texts = logTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "getButtonValue: Button Id out of index"), 2);
}

TEST_F(InputBinding, KeyNamesStopAtTheLastKey)
{
    EXPECT_EQ(eval("return input.button:getName(116)"), "Pause");
    EXPECT_EQ(eval("return input.button:getName(153)"), "KEY_Slash");
    // 154 is the number for "no key": it can be bound, as the jump button shows, but has no name
    // of its own.
    EXPECT_EQ(eval("return input.button:getName(154)"), "undefined");
    EXPECT_EQ(eval("return input.button:getName(-1)"), "undefined");
}

TEST_F(InputBinding, BindingsOutsideTheNameTableAreRefused)
{
    eval("input.button:get(3).action0 = 200");
    eval("input.button:get(3).action1 = -1");
    // Both refused writes leave the earlier bindings, 79 and 118, in place.
    EXPECT_EQ(devices->button.value(3).action0, 79);
    EXPECT_EQ(devices->button.value(3).action1, 118);
    eval("input.button:get(3).action0 = 154");
    EXPECT_EQ(devices->button.value(3).action0, key::None);
    EXPECT_EQ(eval("return input.button:get(3).down"), "false");
}

TEST_F(InputBinding, HandlerSlotsAndCatching)
{
    eval("input.button.onQuitGame = 'quitNow'");
    EXPECT_EQ(devices->button.handler(slot::QuitGame), "quitNow");
    EXPECT_EQ(eval("return input.button.onQuitGame"), "quitNow");
    eval("input.button.catchedButton = 12; input.button:doCatch()");
    EXPECT_TRUE(devices->button.catching);
    EXPECT_EQ(devices->button.catchedButton, 12); // doCatch leaves the last catch
}

TEST_F(InputBinding, CursorLimitsClampOnlyAtTheNextMove)
{
    eval("input.cursor:set(800, 300)");
    eval("input.cursor.maxX = 500");
    // Lowering the limit to 500 leaves x at 800; setting the cursor to its own position applies
    // the limit.
    EXPECT_EQ(eval("return input.cursor.x"), "800");
    eval("input.cursor:set(input.cursor.x, input.cursor.y)");
    EXPECT_EQ(eval("return input.cursor.x"), "500");
    eval("input.cursor:resetLimit()");
    EXPECT_EQ(eval("return input.cursor.maxX"), "1024");
}

TEST_F(InputBinding, SetupTimesAreReadAndWritten)
{
    eval("input.setup.button_repeat_period = 0.25; input.setup.button_hold_limit = 0.75");
    EXPECT_FLOAT_EQ(devices->setup.buttonRepeatPeriod, 0.25f);
    EXPECT_EQ(eval("return input.setup.button_hold_limit"), "0.75");
}

TEST_F(InputBinding, ControllerMethodsWithoutAControllerDoNothing)
{
    eval("input.button:switchCrouch(); input.button:setItem(true)");
    // Each call looked for a controller once, found none and returned without an error.
    EXPECT_EQ(hooks->lookups, 2);
}

} // namespace
} // namespace qm::test
