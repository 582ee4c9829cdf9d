/*
 * Runs small Lua chunks against the game object that registerGameClass() puts over a SaveGame,
 * then compares the returned text with the C++ state behind it. The fixture gives the session
 * temporary folders, fake hooks and a fresh Lua state, and eval() carries a chunk in and its one
 * result out as text. What Lua cannot show is read from the log, from the calls the hooks recorded
 * and from the trace counter. The listing tests write save files into the user save folder and
 * must call dir_build() afterwards for the listing to include them.
 */
#include "SaveTimes.h"
#include "SessionFixture.h"

#include "core/paths/AppPaths.h"
#include "game/GameBinding.h"
#include "script/ScriptVariable.h"
#include "script/bindings/VariableBinding.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <filesystem>
#include <fstream>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace qm::test {
namespace {

class GameBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(paths.setupFor(folder.engine("game\\game.exe"), folder.engine("appdata")), 10);
        session.attachHooks(hooks);
        session.attachPaths(paths);
        session.setGameId("qm1");
        // Counts how often the binding asks for a script trace, which the listing test compares
        // after a refused call.
        session.scriptServices.traceCall = [this] { ++traces; };
        state_ = luaL_newstate();
        luaL_openlibs(state_);
        luabind::open(state_);
        registerGameClass(state_, session);
    }
    // Closed here, while session and vars still exist: the fixture's members are destroyed after
    // TearDown, and Lua objects that refer to them must be gone by then.
    void TearDown() override { lua_close(state_); }

    // Gives the chunk's first result as text, so true becomes "true" and a chunk without a return
    // gives "nil". A failing chunk fails the test and gives "error", but the test goes on.
    std::string eval(const std::string& chunk)
    {
        lua_settop(state_, 0);
        // A chunk that does not compile and one that fails while running both leave their message
        // on top of the stack, so one branch serves for both.
        if (luaL_loadstring(state_, chunk.c_str()) != 0 || lua_pcall(state_, 0, 1, 0) != 0) {
            ADD_FAILURE() << chunk << ": " << lua_tostring(state_, -1);
            return "error";
        }
        lua_getglobal(state_, "tostring");
        // Moves tostring below the result, since lua_call expects the function under its
        // arguments.
        lua_insert(state_, -2);
        lua_call(state_, 1, 1);
        return lua_tostring(state_, -1);
    }

    TempFolder folder;
    LogCapture log;
    AppPaths paths;
    SaveGame session;
    // Declared after session because its initializer refers to it, and members are built in order
    // of declaration.
    FakeSessionHooks hooks{session};
    int traces = 0;
    ScriptVariable vars{"vars"};
    lua_State* state_ = nullptr;
};

TEST_F(GameBinding, PropertiesAndHandlerNames)
{
    EXPECT_EQ(eval("return game:classof()"), "Game");
    EXPECT_EQ(eval("return game.name .. '|' .. game.scene .. '|' .. game.model .. '|' .. game.save_file"),
              "qm1|mainmenu||");
    EXPECT_EQ(eval("return game.progress"), "-1");
    // Handlers are stored as function names, so no such Lua functions need to exist here.
    EXPECT_EQ(eval("game.onProgress = 'p'; game.onStartReload = 'r'; return game.onProgress .. game.onStartReload"),
              "pr");
    EXPECT_EQ(session.onProgress, "p");
    EXPECT_EQ(eval("return game:refresh(1)"), "true");
    EXPECT_EQ(eval("return game:isDemoMode()"), "false");
    EXPECT_EQ(eval("return game:state()"), "0");
}

TEST_F(GameBinding, ListingIndexAndSlotAreCheckedFirst)
{
    EXPECT_EQ(eval("return game:dir_build()"), "true");
    EXPECT_EQ(eval("return game:dir_count()"), "0");
    // With nothing listed even index 0 is refused, and the message still shows the range as
    // [0..0].
    EXPECT_EQ(eval("return game:dir_name(0)"), "INVALID INDEX");
    EXPECT_EQ(log.texts().back(), "Can't get save directory name: Invalid index in directory [0..0]");
    EXPECT_EQ(traces, 1);
    // Three of these calls also pass nil for the variable. The message they must give is about the
    // index, which proves that it is checked before the variable.
    const struct {
        const char* call;
        const char* message;
    } refusals[] = {
        {"dir_map(0, 0)", "Can't map save directory texture: Invalid index in directory [0..0]"},
        {"dir_id(-1, nil)", "Can't set save directory ID: Invalid index in directory [0..0]"},
        {"dir_date(0, nil)", "Can't set save directory data: Invalid index in directory [0..0]"},
        {"dir_time(0, nil)", "Can't set save directory time: Invalid index in directory [0..0]"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.call);
        EXPECT_EQ(eval(std::string("return game:") + refusal.call), "false");
        EXPECT_EQ(log.texts().back(), refusal.message);
    }

    const std::string saves = os::toNativePath(paths.get(AppPaths::kUserSaveFolder));
    std::filesystem::create_directories(saves);
    const std::vector<uint8_t> file = saveFileBytes(std::vector<uint8_t>(16, 1));
    std::ofstream(saves + "/slot.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // The new file is found because the listing is built again, and its name comes back without
    // the extension. Index 0 is now valid, so the calls below get as far as the slot and variable
    // checks.
    EXPECT_EQ(eval("game:dir_build(); return game:dir_name(0)"), "slot");
    EXPECT_EQ(eval("return game:dir_map(0, 4)"), "false");
    EXPECT_EQ(log.texts().back(), "Can't map save directory texture: Invalid slot index [0..3]");
    EXPECT_TRUE(hooks.calls.empty()); // refused before the file was opened
    EXPECT_EQ(eval("return game:dir_map(0, 3)"), "true");
    EXPECT_EQ(hooks.calls.back(), "show 3");
    EXPECT_EQ(eval("return game:dir_date(0, nil)"), "false");
    EXPECT_EQ(log.texts().back(), "Can't get directory data: Variable NULL ptr");
}

// The variables start as numbers so that the final type check proves each call turned its variable
// into a wide string, not just that a text could be read.
TEST_F(GameBinding, ListingTextsReachAScriptVariable)
{
    // Must stay in place while the texts are made: the day's name and the hour depend on locale
    // and time zone.
    LocaleAndZone pinned;
    for (const char* name : {"id", "date", "time"})
        vars.addChild(name, SVT_NUMBER).setNumber(1.0f);
    registerVariableClass(state_, nullptr);
    registerVariableRoot(state_, "vars", vars);
    const std::string saves = os::toNativePath(paths.get(AppPaths::kUserSaveFolder));
    std::filesystem::create_directories(saves);
    // The file is written with the time kMonday, which the listing shows as Monday 14 December
    // 2026 and 08:30.
    writeFile(saves + "/slot.jpg", saveFileBytes(std::vector<uint8_t>(16, 1)), kMonday);
    ASSERT_EQ(eval("game:dir_build(); return game:dir_count()"), "1");
    EXPECT_EQ(eval("return tostring(game:dir_date(0, vars:get('date'))) .. '|' .. vars:get('date').value"),
              "true|Monday 14 December 2026");
    EXPECT_EQ(eval("return tostring(game:dir_time(0, vars:get('time'))) .. '|' .. vars:get('time').value"),
              "true|08:30");
    EXPECT_EQ(eval("return tostring(game:dir_id(0, vars:get('id'))) .. '|' .. vars:get('id').value"), "true|");
    for (const char* name : {"id", "date", "time"})
        EXPECT_EQ(vars.get(name)->type(), SVT_WSTRING) << name;
}

} // namespace
} // namespace qm::test
