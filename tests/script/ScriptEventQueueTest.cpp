/*
 * Checks how calls to script functions are queued, limited, refused and reported by the script
 * host. A posted call waits until dispatch, which runs the oldest first and at most fifty at a
 * time, while direct calls run at once. The recorder script keeps one line of text for each call
 * of record, so the tests can count the calls and read their order and arguments. Calls that
 * cannot run must leave the queue and a message in the log, never block what follows.
 */
#include "ScriptFixture.h"

#include <lua.hpp>

#include <string>

namespace qm::test {
namespace {

const char* const kRecorder = R"(
calls = {}
function record(...)
  local text = ""
  for i = 1, select('#', ...) do text = text .. "|" .. select(i, ...) end
  table.insert(calls, text)
end
function fail(message) error(message, 0) end
function system_reset() end
)";

class ScriptEventQueueTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_TRUE(start({{"recorder", kRecorder}})) << ::testing::PrintToString(logTexts());
    }
    // Overwrites the script global n on the way, as the count is brought over as text and
    // converted back.
    int calls()
    {
        exec("n = #calls");
        return std::stoi(global("n"));
    }
    // The first string is the function to call, the rest are its arguments; nothing runs until the
    // result is posted.
    ScriptStringArgs record(const std::string& name, std::initializer_list<std::string> arguments = {})
    {
        ScriptStringArgs r;
        r.add(name);
        for (const auto& a : arguments)
            r.add(a);
        return r;
    }
};

TEST_F(ScriptEventQueueTest, SixtyQueuedCallsRunAsFiftyThenTenInOrder)
{
    for (int i = 0; i < 60; ++i)
        host.postEvent("test", record("record", {std::to_string(i)}));
    host.dispatch();
    EXPECT_EQ(calls(), 50);
    // Ten calls are still waiting, so this one becomes the eleventh and has to run after them: 50
    // + 11 = 61.
    host.postEvent("test", record("record", {"later"}));
    host.dispatch();
    EXPECT_EQ(calls(), 61);
    EXPECT_EQ(host.queue().pending(), 0u);
    // Lua counts from 1 while the arguments began at 0, so call 51 holds "50", the first one left
    // over by the first dispatch.
    ASSERT_TRUE(exec("first, fiftyfirst, sixtieth, last = calls[1], calls[51], calls[60], calls[61]"));
    EXPECT_EQ(global("first"), "|0");
    EXPECT_EQ(global("fiftyfirst"), "|50");
    EXPECT_EQ(global("sixtieth"), "|59");
    EXPECT_EQ(global("last"), "|later");
}

TEST_F(ScriptEventQueueTest, CallsPostedByHandlersRunInTheSameDispatchWhileTheLimitAllows)
{
    // Arguments arrive as strings, hence tonumber. Each link posts the next one, up to 60.
    ASSERT_TRUE(exec("function chain(n) record(n); if tonumber(n) < 60 then sendEvent('chain', tonumber(n) + 1) end end"));
    host.postEvent("test", record("chain", {"1"}));
    host.dispatch();
    // The limit also counts calls added while dispatching, or a handler that keeps posting would
    // never let it return. Link 50 has already queued link 51, where the next dispatch goes on.
    EXPECT_EQ(calls(), 50);
    host.dispatch();
    EXPECT_EQ(calls(), 60);
}

TEST_F(ScriptEventQueueTest, TheInEventFlagIsSetExactlyWhileAQueuedCallRuns)
{
    sessionFlags = 0x1;
    ASSERT_TRUE(exec("function probe() record('probe') end"));
    uint32_t seen = 0;
    // The handler cannot see the flag itself; a bound C function reports it.
    lua_State* L = host.state();
    // The two addresses become upvalues 1 and 2 of the closure, which copies the flags into seen
    // when called. Both variables have to outlive the calls below.
    lua_pushlightuserdata(L, &seen);
    lua_pushlightuserdata(L, &sessionFlags);
    lua_pushcclosure(L, [](lua_State* s) {
        *static_cast<uint32_t*>(lua_touserdata(s, lua_upvalueindex(1))) =
            *static_cast<uint32_t*>(lua_touserdata(s, lua_upvalueindex(2)));
        return 0;
    }, 2);
    lua_setglobal(L, "seeFlags");
    ASSERT_TRUE(exec("function probe() seeFlags() end"));
    host.postCall("probe");
    host.dispatch();
    // The flag is added to the 0x1 already there and then removed alone, so the other session
    // flags survive the call.
    EXPECT_EQ(seen, 0x3u);
    EXPECT_EQ(sessionFlags, 0x1u);
}

// A handler that dispatches (as loading a scene does) still runs inside its own queued call.
TEST_F(ScriptEventQueueTest, TheInEventFlagOutlivesANestedDispatch)
{
    lua_State* L = host.state();
    lua_pushlightuserdata(L, &host);
    // Gives scripts a way back into dispatch on the same host, while the outer call is still
    // running.
    lua_pushcclosure(L, [](lua_State* s) {
        static_cast<ScriptHost*>(lua_touserdata(s, lua_upvalueindex(1)))->dispatch();
        return 0;
    }, 1);
    lua_setglobal(L, "dispatchNow");
    uint32_t seen = 0;
    lua_pushlightuserdata(L, &seen);
    lua_pushlightuserdata(L, &sessionFlags);
    lua_pushcclosure(L, [](lua_State* s) {
        *static_cast<uint32_t*>(lua_touserdata(s, lua_upvalueindex(1))) =
            *static_cast<uint32_t*>(lua_touserdata(s, lua_upvalueindex(2)));
        return 0;
    }, 2);
    lua_setglobal(L, "seeFlags");
    ASSERT_TRUE(exec("function outer() sendEvent('record', 'inner'); dispatchNow(); seeFlags() end"));
    host.postCall("outer");
    host.dispatch();
    // The inner dispatch has already finished its own call by now; had it simply cleared the flag
    // at its end, 0 would be seen here.
    EXPECT_EQ(seen, ScriptHost::kSessionInEvent);
    EXPECT_EQ(sessionFlags, 0u);
    // The inner call ran once, inside the nested dispatch, and the outer one did not repeat it.
    EXPECT_EQ(calls(), 1);
}

TEST_F(ScriptEventQueueTest, RefusedAndFailingCallsAreLoggedWithLabelAndDescription)
{
    struct Case {
        std::string label;
        ScriptStringArgs call;
        std::string message;
    };
    // Too many arguments, an unknown function, no function name and an error raised by the
    // function itself. The label appears in the first and last messages only.
    const Case cases[] = {
        {"dialog", record("record", {"1", "2", "3", "4", "5", "6"}),
         "Invalid dialog [record('1', '2', '3', '4', '5', '6');]: Args count is to big"},
        {"x", record("nothing"), "Can't call undefined script function [nothing]"},
        {"x", ScriptStringArgs(), "Can't call NULL Lua function"},
        {"button", record("fail", {"boom"}), "Exception button(fail('boom');): boom"},
    };
    for (const Case& c : cases) {
        log.clear();
        host.postEvent(c.label, c.call);
        host.dispatch();
        EXPECT_TRUE(logged(c.message)) << c.message << "\n" << ::testing::PrintToString(logTexts());
        // Holds for both kinds of failure: a call refused or one that failed while running must
        // not stay behind to be tried again.
        EXPECT_EQ(host.queue().pending(), 0u);
    }
    EXPECT_EQ(calls(), 0);
}

TEST_F(ScriptEventQueueTest, WhileScriptsAreDisabledQueuedCallsAreRefusedAndDirectCallsSkipped)
{
    host.setScriptsDisabled(true);
    ASSERT_TRUE(exec("sendEvent('onOpen', 'a')"));
    EXPECT_TRUE(logged("SCRIPT: event [onOpen('a');] blocked: disabled by engine at this time"));
    host.postCall("record");
    EXPECT_EQ(host.queue().pending(), 0u);
    EXPECT_TRUE(host.run("record"));
    // Answers true even for a function that does not exist, since the call is skipped before the
    // name would matter.
    EXPECT_TRUE(host.run("undefined_function"));
    EXPECT_EQ(calls(), 0);
    host.setScriptsDisabled(false);
    host.postCall("record");
    host.dispatch();
    // One and not two: the calls refused while scripts were disabled are dropped, not kept for
    // later.
    EXPECT_EQ(calls(), 1);
}

TEST_F(ScriptEventQueueTest, StringsReachTheScriptCutTo127Characters)
{
    const std::string longText(300, 'x');
    // The long label must not disturb the call, and each string is cut on its own, so the short
    // "b" behind the 300 characters arrives whole.
    host.postEvent(std::string(200, 'L'), ScriptStringArgs("record", longText, "b"));
    host.dispatch();
    ASSERT_TRUE(exec("got = calls[1]"));
    EXPECT_EQ(global("got"), "|" + std::string(127, 'x') + "|b");
    ASSERT_TRUE(exec("sendEvent('record', string.rep('y', 200), 12)"));
    host.dispatch();
    ASSERT_TRUE(exec("got = calls[2]"));
    // The same limit holds for calls posted from a script, and the number 12 is passed on as text.
    EXPECT_EQ(global("got"), "|" + std::string(127, 'y') + "|12");
}

TEST_F(ScriptEventQueueTest, CallRunsAtOnceAndReturnsTheErrorOfAFailedCall)
{
    ASSERT_TRUE(exec("r1 = call('record', 'now'); r2 = call('fail', 'bad')"));
    // Counted without any dispatch, so the call did not go through the queue; the failing one adds
    // nothing.
    EXPECT_EQ(calls(), 1);
    EXPECT_EQ(global("r1"), "nil");
    // The error does not stop the calling script: its text comes back as the result, where a call
    // that went well gives nil.
    EXPECT_EQ(global("r2"), "bad");
    EXPECT_TRUE(logged("Exception script call(fail('bad');): bad"));
}

} // namespace
} // namespace qm::test
