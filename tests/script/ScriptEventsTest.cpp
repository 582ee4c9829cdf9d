/*
 * Exercises handler slots that map an event number to a script function name. Each test starts
 * with the handlers below loaded into the fixture's host, then fires slots from C++ and checks the
 * answer and the log. Other tests write the slots to a memory stream and read them back, or let a
 * running timer handler delete its own timer core.
 */
#include "ScriptFixture.h"

#include "core/stream/MemoryStream.h"
#include "script/ScriptObjectPush.h"

#include <lua.hpp>

namespace qm::test {
namespace {

const char* const kHandlers = R"(
function system_reset() end
function answer(timer) return timer.id == 'owner' end
function wipe(timer) timersAPI:getGlobal():delete('other'); wiped = 'yes' end
)";

class ScriptEventsTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        // The base set-up installs the log and attaches the variables and timers, which start
        // needs. A fatal failure here keeps the test body from running.
        ScriptFixture::SetUp();
        ASSERT_TRUE(start({{"events", kHandlers}})) << ::testing::PrintToString(logTexts());
    }
};

TEST_F(ScriptEventsTest, FiringCallsTheHandlerWithItsOwnerAndAnswersItsResult)
{
    TimerItem owner(&host, "owner", 1.0, false);
    ScriptEvents events;
    EXPECT_TRUE(events.fire(host, S_EVENT_PLAY, owner.ref())); // empty slot
    ASSERT_TRUE(events.set(S_EVENT_PLAY, "answer", owner.ref()));
    EXPECT_TRUE(events.fire(host, S_EVENT_PLAY, owner.ref()));
    // An owner that does not resolve to a live timer reaches the script as NULL, so the call is
    // refused with a log line and false.
    EXPECT_FALSE(events.fire(host, S_EVENT_PLAY, ScriptObjectRef{"Timer", "none"}));
    EXPECT_TRUE(logged("Try to call NULL ptr event answer(Timer NULL)"));
    // With scripts disabled a filled slot answers true just like an empty one, so callers go on as
    // if no handler objected.
    host.setScriptsDisabled(true);
    EXPECT_TRUE(events.fire(host, S_EVENT_PLAY, owner.ref()));
    host.setScriptsDisabled(false);
    // A name is not checked when it is set; the unknown function only shows as false when fired.
    ASSERT_TRUE(events.set(S_EVENT_STOP, "missing", owner.ref()));
    EXPECT_FALSE(events.fire(host, S_EVENT_STOP, owner.ref()));
    EXPECT_FALSE(events.set(S_EVENT_COUNT, "answer", owner.ref()));
    EXPECT_EQ(events.get(-1), "");
}

TEST_F(ScriptEventsTest, TheStreamFormHoldsSixteenLengthPrefixedNames)
{
    ScriptEvents events;
    const ScriptObjectRef owner{"World", "world"};
    events.set(S_EVENT_MOUSE_OVER, "over", owner);
    events.set(S_EVENT_RELEASE, "gone", owner);
    MemoryStream stream;
    // Sixteen u16 lengths take 32 bytes and the names "over" and "gone" add 4 each, giving 40.
    EXPECT_EQ(events.write(stream), 16 * 2 + 4 + 4);
    EXPECT_EQ(stream.data()[0], 4);
    ScriptEvents copy;
    // Reading must overwrite slots that are empty in the stream too, so this name has to
    // disappear.
    copy.set(S_EVENT_PLAY, "stale", owner);
    stream.setPosition(0);
    EXPECT_EQ(copy.read(stream), 40);
    EXPECT_EQ(copy.get(S_EVENT_MOUSE_OVER), "over");
    EXPECT_EQ(copy.get(S_EVENT_RELEASE), "gone");
    EXPECT_EQ(copy.get(S_EVENT_PLAY), "");
    // The low byte comes first, so the length 4 becomes 255 while only 38 bytes follow.
    stream.data()[0] = 0xff; // a length past the end
    stream.setPosition(0);
    EXPECT_EQ(copy.read(stream), -1);

    ScriptEvents overlong; // a name its u16 length cannot hold is refused, not wrapped
    // 0x10000 is one more than a u16 can hold and would wrap to a length of 0.
    ASSERT_TRUE(overlong.set(S_EVENT_PLAY, std::string(0x10000, 'h').c_str(), owner));
    MemoryStream refused;
    EXPECT_LT(overlong.write(refused), 0);
}

// A handler that deletes every timer of its core keeps its own timer alive until it returns.
TEST_F(ScriptEventsTest, AHandlerThatClearsItsCoreDoesNotPullTheTimerFromUnderItself)
{
    TimerCore& core = timers.global();
    TimerItem* first = core.create("first", 0.5);
    first->setLoop(true);
    first->setEvent(S_EVENT_ACTION, "clear");
    core.create("other", 0.5);
    lua_State* L = host.state();
    lua_pushlightuserdata(L, &core);
    lua_pushcclosure(L, [](lua_State* s) {
        static_cast<TimerCore*>(lua_touserdata(s, lua_upvalueindex(1)))->deleteAll();
        return 0;
    }, 1);
    lua_setglobal(L, "deleteAllTimers");
    ASSERT_TRUE(exec("function clear(timer) before = timer.id; deleteAllTimers(); after = tostring(timer.id) end"));
    // The step spans several 0.5 periods, so the loop would go on with a deleted timer if the
    // update did not notice the release.
    core.update(2.0, 0.0);
    // Released at once: the handler's own handle is refused, the memory stays until it returns.
    EXPECT_EQ(global("before"), "first");
    EXPECT_EQ(global("after"), "nil");
    EXPECT_TRUE(logged("Timer: object was released"));
    EXPECT_EQ(core.count(), 0u);
}

} // namespace
} // namespace qm::test
