// The script classes "World", "Time" and "Trigger" over a session without a scene: event
// slots, pause, quit, constants, the engine commands they reach, and trigger handlers.
#include "ScriptFixture.h"

#include "core/session/EngineCommands.h"
#include "core/time/TimeManager.h"
#include "game/SaveGame.h"
#include "game/SceneTriggers.h"
#include "game/ScriptWorld.h"
#include "game/TriggerBinding.h"
#include "game/WorldBinding.h"
#include "platform/os/OpenUrl.h"
#include "script/ScriptRegistrations.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// The engine's commands, noted as calls.
class FakeCommands final : public EngineCommands {
public:
    // Records the calls that change something, in order, so that a test can compare the whole
    // list. The const queries give fixed answers and leave no trace in `calls`.
    bool paused() const override { return pausedFlag; }
    void setPaused(bool on) override
    {
        calls.push_back(std::string("pause ") + (on ? "on" : "off"));
        pausedFlag = on;
    }
    void quitGame() override { calls.push_back("quit"); }
    // push_back returns void, so the comma operator supplies the result true.
    bool setMainCharacter(const char* name) override { return calls.push_back(std::string("main ") + name), true; }
    // Kind 1 is World.OBJ_OBJECT. Other kinds are empty, which lets a test see the answer 0 for
    // lights.
    int32_t objectCount(int32_t kind) const override { return kind == 1 ? 3 : 0; }
    // Indices on this side start at 0 with -1 for "not found"; the script sees them one higher.
    // "hero" at 2 is read as 3 in Lua, and a miss as 0.
    int32_t enumObjectFind(const char* name, int32_t) const override { return std::string(name) == "hero" ? 2 : -1; }
    std::string enumObjectName(int32_t index, int32_t) const override { return "at " + std::to_string(index); }
    bool customizeByName(int32_t kind, const char* part, bool visible) override
    {
        calls.push_back("customize " + std::to_string(kind) + " " + part + " " + (visible ? "1" : "0"));
        return true;
    }
    // Goes through the real os::openUrl instead of a canned answer, so the address check runs and
    // just the opener behind it is replaced by the test.
    bool openWeb(const char* address) override { return os::openUrl(address); }
    std::string locale() const override { return "de"; }

    bool pausedFlag = false;
    std::vector<std::string> calls;
};

class WorldScriptTest : public ScriptFixture {
protected:
    // The collaborators and both class registrations are in place before start, because the script
    // that start loads runs against them. A failed start is fatal here, and GoogleTest then skips
    // the test body.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        world.setCommands(&commands);
        world.setScriptHost(&host);
        world.time().setClock(&clocks);
        host.apiObjects().triggers = &triggers;
        SceneTriggers::setInstance(&triggers);
        host.registrations().set(ScriptRegistrations::kWorldAndTime,
                                 [this](lua_State* L) { registerWorldClass(L, world); });
        host.registrations().set(ScriptRegistrations::kTrigger,
                                 [this](lua_State* L) { registerTriggerClass(L, triggers); });
        // The handlers leave their traces in Lua globals that the tests read back. SEEN is nil
        // before the first report, hence the "or ''"; later reports are appended, so the text also
        // shows their order and number.
        ASSERT_TRUE(start({{"main", "function system_reset() end\n"
                                    "function onOver(w) CALLED = w:classof() return true end\n"
                                    "function onEnter(object, trigger) SEEN = (SEEN or '') .. 'enter ' .. object .. ' ' .. trigger .. ';' end\n"
                                    "function onLeave(object, trigger) SEEN = (SEEN or '') .. 'leave ' .. object .. ' ' .. trigger .. ';' end\n"}}))
            << ::testing::PrintToString(logTexts());
    }
    // Takes back the global and host pointers to this fixture's members before the base class is
    // torn down. The URL opener has to go as well: a test installs a lambda that holds a reference
    // to its own local vector.
    void TearDown() override
    {
        SceneTriggers::setInstance(nullptr);
        host.apiObjects().triggers = nullptr;
        os::setUrlOpener(nullptr);
        ScriptFixture::TearDown();
    }

    // Members are built in this order, so session must stand before world and triggers, which take
    // it in their initialisers. The host comes from the base class and exists already.
    SaveGame session;
    TimeManager clocks;
    FakeCommands commands;
    ScriptWorld world{session};
    SceneTriggers triggers{&host, &session};
};

TEST_F(WorldScriptTest, EventSlotsAreSetOnceAndFireTheirHandler)
{
    // A slot accepts one non-empty name. The second assignment fails and keeps 'onOver', an empty
    // name is refused, and 16 is just past the last slot, onRelease = 15.
    ASSERT_TRUE(exec("a = tostring(world:setEvent(onActionLayerOver, 'onOver'))\n"
                     "b = tostring(world:setEvent(onActionLayerOver, 'other'))\n"
                     "c = tostring(world:setEvent(onAction, ''))\n"
                     "d = tostring(world:setEvent(16, 'onOver'))\n"
                     "e = world:getEvent(9) .. '|' .. world:getEvent(16) .. '|' .. world:getEvent(-1)"))
        << lastError;
    EXPECT_EQ(global("a"), "true");
    EXPECT_EQ(global("b"), "false");
    EXPECT_TRUE(logged("Can't set event World::[world].onActionLayerOver = [other]: Already assigned to [onOver]"));
    EXPECT_EQ(global("c"), "false");
    EXPECT_TRUE(logged("Can't set event World::[world].onAction to []"));
    EXPECT_EQ(global("d"), "false");
    // Slot 9 is onActionLayerOver and holds its handler. Reading 16 or -1 gives an empty text and
    // no Lua error, which leaves the two bars with nothing after them.
    EXPECT_EQ(global("e"), "onOver||");

    // The handler gets the world as its argument, so CALLED receives the class name from
    // w:classof().
    EXPECT_TRUE(world.fireEvent(ScriptWorld::eventNumber("onActionLayerOver")));
    EXPECT_EQ(global("CALLED"), "World");
    EXPECT_TRUE(world.fireEvent(S_EVENT_ACTION_OUT)); // an empty slot
    ASSERT_TRUE(exec("world:setEvent(onActionOver, 'undefined_handler')")) << lastError;
    // A handler name is not checked when it is assigned. The missing function shows up when the
    // event fires, as the result false.
    EXPECT_FALSE(world.fireEvent(S_EVENT_ACTION_OVER)); // the frame goes on
}

TEST_F(WorldScriptTest, PauseQuitAndTheCommandsTheWorldReaches)
{
    // The two pauses are separate: world.time.pause acts on the game clock, while world.pause goes
    // through the engine commands. That is why the first line reads "false true" and the list of
    // calls holds a single "pause on".
    ASSERT_TRUE(exec("world.time.pause = true\n"
                     "a = tostring(world.pause) .. ' ' .. tostring(world.time.pause) .. ' ' .. world.time:classof()\n"
                     "world.pause = true\n"
                     "b = tostring(world.pause)\n"
                     "world:quitGame()\n"
                     "c = world:locales() .. ' ' .. world:enum_obj(World.OBJ_OBJECT) .. ' ' .. world:enum_obj(World.OBJ_LIGHT)"
                     " .. ' ' .. world:enum_obj_find(World.OBJ_OBJECT, 'hero') .. ' ' .. world:enum_obj_find(1, 'x')"
                     " .. ' ' .. world:enum_obj_name(1, 1)\n"
                     "d = tostring(world:setGroupVisibility(World.OBJ_OBJECT, 'lamp', false))\n"
                     "e = tostring(world:setMainCharacter('hero')) .. ' ' .. tostring(world.picker_enable)"))
        << lastError;
    EXPECT_EQ(global("a"), "false true Time");
    EXPECT_TRUE(clocks.game().paused != 0);
    EXPECT_EQ(global("b"), "true");
    // The locale, three objects, no lights, 'hero' at 2 + 1 = 3, the unknown 'x' at -1 + 1 = 0,
    // and the name for script index 1, which the fake is asked for as 0.
    EXPECT_EQ(global("c"), "de 3 0 3 0 at 0");
    EXPECT_EQ(global("d"), "true");
    EXPECT_EQ(global("e"), "true false");
    EXPECT_EQ(commands.calls,
              (std::vector<std::string>{"pause on", "quit", "customize 1 lamp 0", "main hero"}));
}

// "light" is both a property and a method: a read answers the mode, a method call the lookup.
TEST_F(WorldScriptTest, ConstantsEventNumbersAndTheLightPropertyAndMethod)
{
    // Lua turns world:light('lamp') into a read of world.light, which gives the number 1, followed
    // by a call of that number with the world and 'lamp'. The call therefore has to work on a
    // number. The last two lines check that a number called with a plain table, or with no
    // argument, still raises an error.
    ASSERT_TRUE(exec("a = World.OBJ_PARTICLE .. World.OBJ_OBJECT .. World.OBJ_LIGHT .. World.OBJ_SPRITE .. World.OBJ_WAYPOINT\n"
                     "b = World.Observer .. World.Stillframe .. World.Sprite .. World.Auto\n"
                     "c = onMouseOver .. ' ' .. onActionLayerOut .. ' ' .. onRelease\n"
                     "d = world.light .. ' ' .. type(world.light) .. ' ' .. world:classof()\n"
                     "e = tostring(world:light('lamp')) .. ' ' .. tostring(world.light == World.Day)\n"
                     "local n = 5\n"
                     "f = tostring(pcall(n, {}, 'lamp')) .. ' ' .. tostring(pcall(n))"))
        << lastError;
    // Without separators this reads 0, 1, 9, 11 and 14, the values of the five kinds in the order
    // the script joins them.
    EXPECT_EQ(global("a"), "01911" "14");
    EXPECT_EQ(global("b"), "06910");
    EXPECT_EQ(global("c"), "0 10 15");
    EXPECT_EQ(global("d"), "1 number World");
    // The lookup finds no light and gives nil, and the mode still equals World.Day afterwards, so
    // the method call has not disturbed the property.
    EXPECT_EQ(global("e"), "nil true");
    EXPECT_TRUE(logged("Can't find game light with name [lamp]"));
    // Other calls of a number are refused as before.
    EXPECT_EQ(global("f"), "false false");
}

TEST_F(WorldScriptTest, OpenWebHandsOnlyWebAddressesToTheOpener)
{
    std::vector<std::string> opened;
    os::setUrlOpener([&](const std::string& address) { return opened.push_back(address), true; });
    // One address passes. The others fail for a missing scheme, a blank inside an http address, a
    // scheme other than http or https, and nil, which answers false without a Lua error.
    ASSERT_TRUE(exec("a = tostring(world:openWeb('https://example.org/a?b=c'))\n"
                     "b = tostring(world:openWeb('a; rm -rf'))\n"
                     "c = tostring(world:openWeb('http://x y'))\n"
                     "d = tostring(world:openWeb('file:///etc/passwd'))\n"
                     "e = tostring(world:openWeb(nil))"))
        << lastError;
    EXPECT_EQ(global("a"), "true");
    for (const char* refused : {"b", "c", "d", "e"})
        EXPECT_EQ(global(refused), "false") << refused;
    // Comparing the whole list shows that the refused addresses never reached the opener and that
    // the accepted one arrived unchanged, query included.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a?b=c"}));
}

// Reports queue onEnter then onLeave with (object name, trigger name); an empty handler name
// queues nothing. Unknown names are refused with their leading blank.
TEST_F(WorldScriptTest, TriggerHandlersAreQueuedAndUnknownTriggersRefused)
{
    ASSERT_TRUE(exec("trigger.onEnter = 'onEnter'\ntrigger.onLeave = 'onLeave'\n"
                     "a = trigger.onEnter .. ' ' .. trigger:classof() .. ' ' .. tostring(trigger:test('gate'))\n"
                     "b = tostring(trigger:enable('gate', true)) .. ' ' .. trigger:count('gate')"))
        << lastError;
    EXPECT_EQ(global("a"), "onEnter Trigger false");
    EXPECT_EQ(global("b"), "false 0");
    // Three calls name the unknown trigger but two messages appear, so one of test, enable and
    // count answers without logging.
    EXPECT_EQ(loggedCount(" Can't find trigger with name [gate]"), 2u);

    triggers.queue(triggers.onEnter, "hero", "gate");
    triggers.queue(triggers.onLeave, "hero", "gate");
    // Cleared after a leave report was queued: that report still runs, and the next one, with the
    // empty name, adds nothing. SEEN therefore holds one "leave".
    triggers.onLeave.clear();
    triggers.queue(triggers.onLeave, "hero", "gate");
    // Queued handlers run here, so SEEN is read after this call.
    host.dispatch();
    EXPECT_EQ(global("SEEN"), "enter hero gate;leave hero gate;");
}

} // namespace
} // namespace qm::test
