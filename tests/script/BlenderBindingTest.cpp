/*
 * Drives a fade envelope from Lua through its luabind class and checks the effect on the C++
 * object itself. Each test gets a fresh Lua state in which the global env points at the fixture's
 * envelope, so a script call and a direct look at the fields concern the same object. Scripts set
 * up the fades, but time passes only when the test calls update.
 */
#include "core/fade/BlenderHeader.h"
#include "core/log/Log.h"
#include "script/bindings/BlenderBinding.h"

#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <string>

namespace qm {
namespace {

// A bare Lua state with luabind, the class registered and the test's envelope as `env`.
class BlenderBinding : public testing::Test {
protected:
    void SetUp() override
    {
        Log::setCurrent(&log_);
        state_ = luaL_newstate();
        luabind::open(state_);
        registerBlender(state_);
        // Lua gets a plain pointer and does not own the envelope, so the state has to be closed
        // while the member still exists, as TearDown does.
        luabind::globals(state_)["env"] = &envelope_;
    }

    void TearDown() override
    {
        lua_close(state_);
        Log::setCurrent(nullptr);
    }

    // Runs the chunk and leaves its results on the stack; answers how many there are.
    int run(const std::string& chunk)
    {
        // Clearing the stack first makes lua_gettop below count just this chunk's results.
        lua_settop(state_, 0);
        if (luaL_loadstring(state_, chunk.c_str()) != 0 || lua_pcall(state_, 0, LUA_MULTRET, 0) != 0) {
            ADD_FAILURE() << chunk << ": " << lua_tostring(state_, -1);
            return -1;
        }
        return lua_gettop(state_);
    }

    // Expects exactly one result, which then sits at index 1; a call that answers nothing has to
    // go through run instead.
    template <typename T>
    T eval(const std::string& expression)
    {
        EXPECT_EQ(run("return " + expression), 1) << expression;
        return luabind::object_cast<T>(luabind::object(luabind::from_stack(state_, 1)));
    }

    Log log_;
    lua_State* state_ = nullptr;
    BlenderHeader envelope_;
};

TEST_F(BlenderBinding, ClassNameAndLevels)
{
    EXPECT_EQ(eval<std::string>("env:classof()"), "Blender");
    EXPECT_TRUE(eval<bool>("env:high(0.75)"));
    EXPECT_TRUE(eval<bool>("env:low(0.25)"));
    EXPECT_EQ(envelope_.high, 0.75f);
    EXPECT_EQ(envelope_.low, 0.25f);
}

// Envelopes belong to engine objects: the class has no constructor for scripts.
TEST_F(BlenderBinding, ScriptsCannotConstructOne)
{
    lua_settop(state_, 0);
    // Shows that the class is registered, so the failure below comes from the call and not from a
    // missing global.
    EXPECT_FALSE(eval<bool>("Blender == nil"));
    ASSERT_EQ(luaL_loadstring(state_, "return Blender()"), 0);
    EXPECT_NE(lua_pcall(state_, 0, LUA_MULTRET, 0), 0);
}

TEST_F(BlenderBinding, StartAndFinishDriveTheFades)
{
    EXPECT_TRUE(eval<bool>("env:run()"));
    EXPECT_TRUE(envelope_.active);
    EXPECT_FALSE(eval<bool>("env:enabled()")); // active but still 0
    EXPECT_TRUE(eval<bool>("env:start(1, 2)"));
    // No time has passed yet, so the start lies at 0 + 1.
    EXPECT_EQ(envelope_.start, 1.0);
    // Four steps of 0.5 reach time 2: one second of delay, then one of the two seconds of fade,
    // which gives (2 - 1) / 2 = 0.5.
    for (int i = 0; i < 4; ++i)
        envelope_.update(0.5);
    EXPECT_FLOAT_EQ(envelope_.value, 0.5f);
    EXPECT_TRUE(eval<bool>("env:enabled()"));
    EXPECT_FALSE(eval<bool>("env:run()")); // refused while running with a value

    EXPECT_TRUE(eval<bool>("env:finish(1, 1)"));
    // Counted from the current time, 2 + 1, and not from the start of the fade.
    EXPECT_EQ(envelope_.end, 3.0);
    EXPECT_FALSE(eval<bool>("env:start(-1, 1)"));
    ASSERT_EQ(log_.recordCount(), 1u);
    EXPECT_EQ(log_.records()[0].text, "BlenderHeader: start must be more than 0");
}

TEST_F(BlenderBinding, StopAnswersNothing)
{
    envelope_.active = true;
    envelope_.value = 0.4f;
    // The method pushes no value at all, not even nil, so the count is 0.
    EXPECT_EQ(run("return env:stop()"), 0);
    EXPECT_FALSE(envelope_.active);
    EXPECT_EQ(envelope_.value, 0.0f);
    EXPECT_FALSE(eval<bool>("env:enabled()"));
}

} // namespace
} // namespace qm
