/*
 * Drives the script host through its public calls and compares the outcome with script globals,
 * return values and exact log texts. The tests follow the host from loading sources and
 * registering classes, through direct, queued and immediate calls, to writing and reading its
 * state. Most pack a "main" source and start the fixture's host, while the failure tests start a
 * separate host so that they control each step. Bindings added by the tests let a script call back
 * into C++, which shows what the host permits while a script is running.
 */
#include "ScriptFixture.h"

#include "script/ScriptObjectPush.h"

#include "core/stream/MemoryStream.h"

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>
#include <lua.hpp>

#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qm::test {
namespace {

const char* const kReset = "function system_reset() end\n";

using ScriptHostTest = ScriptFixture;

TEST_F(ScriptHostTest, SourcesLoadOncePerNameInByteOrderThenTheStartFunctionsRun)
{
    writePackage(0, [] {
        Files files = variableFiles();
        files.push_back(lua("main", "order = (order or '') .. 'main1,'"));
        files.push_back(lua("Boot", "order = (order or '') .. 'Boot,'\n"
                                    "function system_script_precompilation() order = order .. 'pre,' end\n"
                                    "function system_reset() order = order .. 'reset' end\n"));
        return files;
    }());
    // Package 1 has its own "main", which replaces the one in package 0, so "main1," never shows
    // up in the result.
    writePackage(1, {lua("main", "order = (order or '') .. 'main2,'"), lua("alpha", "order = (order or '') .. 'alpha,'")});
    ASSERT_TRUE(buildDatabase());
    ASSERT_TRUE(variables.initialize());
    ASSERT_TRUE(host.initialize(data)) << ::testing::PrintToString(logTexts());
    // Byte order puts the capital B of "Boot" before "alpha" and "main". The two start functions
    // follow once the sources have loaded, precompilation before reset.
    EXPECT_EQ(global("order"), "Boot,alpha,main2,pre,reset");
    EXPECT_TRUE(logged("Script initialized. Run 'system_reset'"));
}

TEST_F(ScriptHostTest, ClassesRegisterInTheirSlotOrderBeforeTheSourcesLoad)
{
    std::string order;
    // Each callback appends its slot number, so the string records the order in which the host ran
    // them. They must be set before start, which is where registration happens.
    for (int slot : {ScriptRegistrations::kMorph, ScriptRegistrations::kWorldAndTime, ScriptRegistrations::kQuest})
        host.registrations().set(slot, [&order, slot](lua_State*) { order += std::to_string(slot) + ","; });
    EXPECT_FALSE(host.registrations().filled(ScriptRegistrations::kSound));
    EXPECT_STREQ(ScriptRegistrations::describe(ScriptRegistrations::kSound), "SoundManager, Sound");
    ASSERT_TRUE(start({{"main", std::string(kReset) +
                                    "classes = type(Variable) .. type(Blender) .. type(Timer) .. type(class)\n"
                                    "roots = globals:classof() .. locales.id .. timersAPI:classof()"}}));
    EXPECT_EQ(order, "2,15,27,");
    // The bound classes are userdata in Lua, while "class" itself is a function.
    EXPECT_EQ(global("classes"), "userdatauserdatauserdatafunction");
    EXPECT_EQ(global("roots"), "VariablerootTimerCoreAPI");
}

TEST_F(ScriptHostTest, StartUpFailuresAreLoggedAndAnswerFalse)
{
    struct Case {
        const char* source;
        std::vector<std::string> messages;
    };
    // The three sources fail at different stages: the first does not parse, the second raises
    // while its chunk runs, and the third loads but defines no system_reset.
    const Case cases[] = {
        {"function broken(", {"Fail to load Lua file :[main]", "Can't load script resource [main]", "Cannot find script sources"}},
        {"error('at load')", {"Fail to compile Lua file :[main]", "Can't load script resource [main]"}},
        {"x = 1", {"Can't call undefined script function [system_reset]",
                   "Can't execute script system reset: system_reset() is invalid"}},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps the state of one failed start out of the next.
        ScriptHost fresh;
        log.clear();
        Files files = variableFiles();
        files.push_back(lua("main", c.source));
        // Package 0 is written again each time, so the database must be rebuilt to see the new
        // source.
        writePackage(0, files);
        ASSERT_TRUE(buildDatabase());
        EXPECT_FALSE(fresh.initialize(data)) << c.source;
        for (const std::string& m : c.messages)
            EXPECT_TRUE(logged(m)) << m << "\n" << ::testing::PrintToString(logTexts());
    }
}

// Only a missing "system_reset" fails the start: one that raises is logged and the start goes on.
TEST_F(ScriptHostTest, ASystemResetThatRaisesIsLoggedAndTheStartGoesOn)
{
    ScriptHost fresh;
    Files files = variableFiles();
    // Level 0 stops error() from adding a position, so the "main:1" in the logged text comes from
    // the host's own handler.
    files.push_back(lua("main", "function system_reset() error('no reset', 0) end"));
    writePackage(0, files);
    ASSERT_TRUE(buildDatabase());
    EXPECT_TRUE(fresh.initialize(data));
    EXPECT_TRUE(logged("Lua [run system_reset()] Exception: main:1 > no reset"));
    EXPECT_FALSE(logged("Can't execute script system reset: system_reset() is invalid"));
}

TEST_F(ScriptHostTest, RunAnswersTrueAfterAnErrorWhichTheHandlerPrefixesWithItsPlace)
{
    ASSERT_TRUE(start({{"main", std::string(kReset) +
                                    "function helper()\n"
                                    "  error('boom')\n"
                                    "end\n"
                                    "function game_start() helper() end\n"
                                    "function fine() ran = 'yes' end\n"}}));
    EXPECT_TRUE(host.run("game_start")); // false is kept for a function that is not defined
    EXPECT_TRUE(logged("Lua [run game_start()] Exception: main:3 helper> main:3: boom"))
        << ::testing::PrintToString(logTexts());
    EXPECT_FALSE(host.run("missing"));
    EXPECT_TRUE(logged("Can't call undefined script function [missing]"));
    EXPECT_FALSE(host.run("print")); // engine functions do not count as script functions
    EXPECT_FALSE(host.run(nullptr));
    EXPECT_TRUE(logged("Can't call NULL Lua function"));
    EXPECT_TRUE(host.run("fine"));
    EXPECT_EQ(global("ran"), "yes");
    // Successful, failed and refused runs must all leave the Lua stack as they found it, or it
    // would grow with each call.
    EXPECT_EQ(lua_gettop(host.state()), 0);
}

TEST_F(ScriptHostTest, TestFunctionAndCallEventAnswerTheLuaTruthOfTheResult)
{
    ASSERT_TRUE(start({{"main", std::string(kReset) +
                                    "function yes() return 1 end\n"
                                    "function no() return nil end\n"
                                    "function bad() error('x', 0) end\n"
                                    "function named(v) return v:classof() == 'Variable' and v.id == 'system' end\n"}}));
    // The result counts by Lua's rules, so the number 1 is true and nil is false. A function that
    // raises answers false as well, unlike run, which answers true after an error.
    EXPECT_TRUE(host.testFunction("yes"));
    EXPECT_FALSE(host.testFunction("no"));
    EXPECT_FALSE(host.testFunction("bad"));
    // This text has no space before "Exception" while the event text below has one; logged
    // compares whole texts, so the difference matters.
    EXPECT_TRUE(logged("Lua [test bad()]Exception: x"));
    ScriptVariable* system = variables.globals.root().get("system");
    ASSERT_NE(system, nullptr);
    // The reference arrives in the script as a usable Variable: the handler checks both its class
    // name and its id.
    EXPECT_TRUE(host.callEvent("named", makeScriptObjectRef(system, "Variable", "system")));
    EXPECT_FALSE(host.callEvent("bad", ScriptObjectRef{}));
    EXPECT_TRUE(logged("Lua [event bad()] Exception: x"));
    EXPECT_EQ(lua_gettop(host.state()), 0);
}

// The caller's name may live in a string the handler replaces (a handler slot it renames):
// the failure is reported by the name the call was made with.
int renameCaller(lua_State* L)
{
    *static_cast<std::string*>(lua_touserdata(L, lua_upvalueindex(1))) = std::string(300, 'z');
    return 0;
}

TEST_F(ScriptHostTest, AHandlerThatRenamesItsSlotAndRaisesIsReportedByTheNameItWasCalledBy)
{
    ASSERT_TRUE(
        start({{"main", std::string(kReset) + "function the_progress_handler() rename(); error('boom', 0) end"}}));
    std::string slot;
    // The binding gets the address of the local string, so the string must stay in scope while the
    // handlers run.
    lua_pushlightuserdata(host.state(), &slot);
    lua_pushcclosure(host.state(), renameCaller, 1);
    lua_setglobal(host.state(), "rename");
    // One entry for each way of calling by name, since each writes its own form of the message.
    // Only run adds the place, "main:2 >".
    const struct {
        std::function<void(const char*)> call;
        const char* message;
    } styles[] = {
        {[this](const char* name) { host.run(name); }, "Lua [run the_progress_handler()] Exception: main:2 > boom"},
        {[this](const char* name) { host.testFunction(name); }, "Lua [test the_progress_handler()]Exception: boom"},
        {[this](const char* name) { host.callEvent(name, ScriptObjectRef{}); },
         "Lua [event the_progress_handler()] Exception: boom"},
    };
    for (const auto& style : styles) {
        // The handler overwrote the name in the previous round, so it is restored before the next
        // call.
        slot = "the_progress_handler";
        // Passes a pointer into the string that the handler replaces during the call, so a host
        // that read the pointer again afterwards would not find the name.
        style.call(slot.c_str());
        EXPECT_EQ(slot, std::string(300, 'z'));
        EXPECT_TRUE(logged(style.message)) << ::testing::PrintToString(logTexts());
    }
}

int noteAdmission(lua_State* L)
{
    // Asks the host at the very moment the script runs and leaves the answer in the global
    // "admitted", where the test can read it after the call has ended.
    lua_pushboolean(L, static_cast<ScriptHost*>(lua_touserdata(L, lua_upvalueindex(1)))->admitsSessionChange());
    lua_setglobal(L, "admitted");
    return 0;
}

// A binding that runs the script function it is given.
int callThrough(lua_State* L)
{
    // Drops surplus arguments so that the function is on top, where lua_call expects it.
    lua_settop(L, 1);
    lua_call(L, 0, 0);
    return 0;
}

// A binding during which the collector runs the finalizers due.
int collectAll(lua_State* L)
{
    // A full collection runs the finalizers of unreachable objects inside this C function, so
    // their script code has a binding beneath it on the call stack.
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// A game load, restore or game over asks the host whether it may run: only from the script of
// a start-up function or of a queued call dispatched at the frame's safe point, and of the
// records `call` runs from it, or with no script running. Any engine function between the
// script asking and that call refuses it (a call the engine makes, a binding running script, a
// finalizer the collector runs inside a binding), and so does script code outside every call.
TEST_F(ScriptHostTest, OnlyAStartUpFunctionOrASafePointCallAndItsCallsMayChangeTheSession)
{
    // The functions differ in what lies between the call and ask(). The proxy is created in a
    // function of its own so that no reference to it remains when collect() runs. probe returns
    // true so that it also serves as a condition.
    ASSERT_TRUE(start({{"main", std::string(kReset) +
                                    "function probe() ask() return true end\n"
                                    "function nested() call('probe') end\n"
                                    "function twice() call('nested') end\n"
                                    "function noop() end\n"
                                    "function protected() pcall(probe) end\n"
                                    "function threaded() coroutine.wrap(probe)() end\n"
                                    "function converted() call(setmetatable({}, {__tostring = function() ask() "
                                    "return 'noop' end})) end\n"
                                    "function bound() through(probe) end\n"
                                    "function boundCall() through(function() call('probe') end) end\n"
                                    "function makeProxy() getmetatable(newproxy(true)).__gc = function() ask() end end\n"
                                    "function finalized() makeProxy(); collect() end\n"
                                    "function finalizedInCall() call('finalized') end\n"}}));
    lua_State* L = host.state();
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, noteAdmission, 1);
    lua_setglobal(L, "ask");
    lua_register(L, "through", callThrough);
    lua_register(L, "collect", collectAll);
    // Posting only queues the call; it runs inside the dispatch at the safe point, the one kind of
    // dispatch that may admit a change.
    const auto queued = [this](const char* name) {
        host.postCall(name);
        host.dispatchAtSafePoint();
    };
    ScriptVariable* system = variables.globals.root().get("system");
    ASSERT_NE(system, nullptr);
    const ScriptObjectRef owner = makeScriptObjectRef(system, "Variable", "system");
    // Each entry reaches ask() by another route and states the expected answer. "twice" goes
    // through nested to probe by way of call and stays admitted. "converted" asks while call is
    // still turning its argument into text, before the record runs, and is refused. A pcall within
    // the script keeps the permission, but a coroutine loses it.
    const struct {
        const char* name;
        std::function<void()> call;
        bool admitted;
    } cases[] = {
        {"start-up function", [this] { host.runStartUp("probe"); }, true},
        {"call from a start-up function", [this] { host.runStartUp("nested"); }, true},
        {"handler", [this] { host.run("probe"); }, false},
        {"condition", [this] { host.testFunction("probe"); }, false},
        {"event", [&] { host.callEvent("probe", owner); }, false},
        {"object's handler", [&] { host.fireObjectEvent("probe", owner); }, false},
        {"immediate call", [this] { host.callNow("edit", ScriptStringArgs::fromName("probe")); }, false},
        {"queued at the safe point", [&] { queued("probe"); }, true},
        {"call from a queued call", [&] { queued("nested"); }, true},
        {"call from a call from a queued call", [&] { queued("twice"); }, true},
        {"protected call in a queued call", [&] { queued("protected"); }, true},
        {"coroutine in a queued call", [&] { queued("threaded"); }, false},
        {"call's argument conversion", [&] { queued("converted"); }, false},
        {"binding running script in a queued call", [&] { queued("bound"); }, false},
        {"call under a binding in a queued call", [&] { queued("boundCall"); }, false},
        {"finalizer in a binding of a queued call", [&] { queued("finalized"); }, false},
        {"finalizer in a binding of a call", [&] { queued("finalizedInCall"); }, false},
        {"call from an immediate call", [this] { host.callNow("edit", ScriptStringArgs::fromName("nested")); }, false},
        {"queued, run elsewhere", [this] { host.postCall("probe"); host.dispatch(); }, false},
        {"call from script outside every call", [this] { exec("call('probe')"); }, false},
        // Script code the engine runs outside every call: a finalizer, a globals' metatable.
        {"script outside every call", [this] { exec("ask()"); }, false},
        {"name lookup of a queued call",
         [this] {
             // Looking up the undefined name makes the host trigger this metamethod, so ask() runs
             // before there is a function to call.
             exec("setmetatable(_G, {__index = function(t, k) if k == 'missing' then ask() end end})");
             host.postCall("missing");
             host.dispatchAtSafePoint();
             // Taken off again so that later lookups of undefined globals do not run ask().
             exec("setmetatable(_G, nil)");
         },
         false},
    };
    for (const auto& c : cases) {
        // Clearing the answer first means a route that never reaches ask() reads as "nil" and
        // fails, instead of passing on the previous answer.
        ASSERT_TRUE(exec("admitted = nil"));
        c.call();
        EXPECT_EQ(global("admitted"), c.admitted ? "true" : "false") << c.name;
        EXPECT_TRUE(host.admitsSessionChange()) << c.name; // nothing is left on the stack
    }
    // The calls that were posted have been taken off the queue, including the one whose name was
    // not defined.
    EXPECT_EQ(host.queue().pending(), 0u);
}

// While the queue is held (a game over) no dispatch runs a call; they wait in order.
TEST_F(ScriptHostTest, AHeldQueueRunsNothingUntilReleased)
{
    ASSERT_TRUE(start({{"main", std::string(kReset) + "ran = ''\nfunction note(t) ran = ran .. t end\n"}}));
    host.holdQueue();
    host.postEvent("a", ScriptStringArgs("note", "a", ""));
    // An ordinary dispatch and one at the safe point are both tried under the hold; "b" is posted
    // between them, so the final "ab" also shows that the waiting order is kept.
    host.dispatch();
    host.postEvent("b", ScriptStringArgs("note", "b", ""));
    host.dispatchAtSafePoint();
    EXPECT_EQ(host.queue().pending(), 2u);
    EXPECT_EQ(global("ran"), "");
    host.releaseQueue();
    host.dispatchAtSafePoint();
    EXPECT_EQ(global("ran"), "ab");
}

TEST_F(ScriptHostTest, MsgAndLogWriteTheirArgumentsOnlyWhileTheDebugFlagIsSet)
{
    ASSERT_TRUE(start({{"main", kReset}}));
    ASSERT_TRUE(exec("t = setmetatable({}, {__tostring = function() return 'T' end})\n"
                     "msg('a', 1, true, t); log('%s', nil)"));
    // msg joins its arguments without separators and uses __tostring for tables. log does not
    // format: "%s" is written as it stands and the nil follows it.
    EXPECT_TRUE(logged("msg(): a1trueT"));
    EXPECT_TRUE(logged("log():%snil"));
    // A __tostring that returns something other than a string is logged but not raised, so the
    // chunk itself succeeds.
    ASSERT_TRUE(exec("msg(setmetatable({}, {__tostring = function() return {} end}))"));
    EXPECT_TRUE(logged(" `tostring' must return a string to `msg'"));
    log.clear();
    // With the flags at 0 both functions return quietly and the log stays empty.
    host.setDebugFlags(0);
    ASSERT_TRUE(exec("msg('quiet'); log('quiet')"));
    EXPECT_TRUE(logTexts().empty());
}

// A __tostring that raises leaves the host functions with nothing to free.
TEST_F(ScriptHostTest, HostFunctionsLeakNothingWhenTostringRaises)
{
    ASSERT_TRUE(start({{"main", std::string(kReset) + "function target() end"}}));
    // The bad argument comes last, so the earlier ones have already been converted when the error
    // is raised. At 100 characters they are too long for a string's inline buffer, so skipped
    // destructors would show up as leaked memory. Each pcall must fail for the loop to go on.
    ASSERT_TRUE(exec("local bad = setmetatable({}, {__tostring = function() error('no text') end})\n"
                     "local long = string.rep('x', 100)\n"
                     "for i = 1, 1000 do\n"
                     "  assert(not pcall(msg, long, long, bad)); assert(not pcall(log, long, bad))\n"
                     "  assert(not pcall(sendEvent, 'target', long, bad)); assert(not pcall(call, 'target', long, bad))\n"
                     "end"))
        << lastError;
    // Neither sendEvent nor call may leave a half-built record behind when a conversion raises.
    EXPECT_EQ(host.queue().pending(), 0u);
#if defined(__SANITIZE_ADDRESS__)
    // The recoverable form returns nonzero when it finds leaks instead of ending the process, so
    // the test can report it.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    ASSERT_TRUE(exec("msg('still ', 'works')"));
    EXPECT_TRUE(logged("msg(): still works"));
}

struct Failures {};

int throwCastFailed(const Failures&, lua_State* L)
{
    // A non-numeric string cannot be cast to int, so luabind throws its cast failure out of a
    // bound function.
    return luabind::object_cast<int>(luabind::object(L, "text"));
}

void callFailingScript(const Failures&, lua_State* L)
{
    // The called script function raises, which luabind turns into a C++ exception that has to
    // cross the binding and become a Lua error again.
    luabind::call_function<void>(L, "fail");
}

// The binding library's failures inside bound functions reach the script as errors after their text.
TEST_F(ScriptHostTest, BindingLibraryFailuresAreReportedWithTheirTexts)
{
    ASSERT_TRUE(start({{"main", std::string(kReset) + "function fail() error('inner', 0) end"}}));
    luabind::module(host.state())[luabind::class_<Failures>("Failures")
                                      .def("cast", &throwCastFailed)
                                      .def("call", &callFailingScript)];
    // The script needs an instance to call the methods on, so one is stored as a global.
    luabind::globals(host.state())["failures"] = Failures{};
    EXPECT_FALSE(exec("failures:cast()"));
    EXPECT_TRUE(logged("Lua Cast failed"));
    EXPECT_NE(lastError.find("Lua Cast failed"), std::string::npos) << lastError;
    EXPECT_FALSE(exec("failures:call()"));
    EXPECT_TRUE(logged("Lua runtime error"));
    // The log holds only the general text, while the script's error also carries the message of
    // the inner failure.
    EXPECT_NE(lastError.find("inner"), std::string::npos) << lastError;
    EXPECT_EQ(lua_gettop(host.state()), 0);
}

TEST_F(ScriptHostTest, EachVariableDatabaseNeedsItsSingleFile)
{
    // Only the locale file, entry 1 of the standard pair, is packed, so the globals database has
    // no file to read.
    writePackage(0, {variableFiles()[1], lua("main", kReset)});
    ASSERT_TRUE(buildDatabase());
    EXPECT_FALSE(variables.initialize());
    EXPECT_TRUE(logged("Expected single file data for package [Game global variables data]"));
    EXPECT_TRUE(logged("Can't initialize Game global variables data from single file"));
    // The missing globals file does not stop the locale tree from being loaded.
    EXPECT_NE(variables.locales.tree(), nullptr);
}

TEST_F(ScriptHostTest, CallNowRunsTheRecordAtOnceUnderItsLabel)
{
    ASSERT_TRUE(start({{"main", std::string(kReset) + "function typed(a) got = a end"}}));
    // The call has finished when callNow returns, so its effect can be read without a dispatch.
    EXPECT_TRUE(host.callNow("edit box", ScriptStringArgs("typed", "abc", "")));
    EXPECT_EQ(global("got"), "abc");
    // The constructor takes the first two values and the loop adds four more; six arguments are
    // more than a call accepts.
    ScriptStringArgs tooMany("typed", "1", "2");
    for (const char* more : {"3", "4", "5", "6"})
        tooMany.add(more);
    EXPECT_FALSE(host.callNow(std::string(200, 'L'), tooMany));
    // The label of 200 characters is cut to its first 126, while the rejected call is printed in
    // full.
    EXPECT_TRUE(logged("Invalid " + std::string(126, 'L') + " [typed('1', '2', '3', '4', '5', '6');]: Args count is to big"));
}

TEST_F(ScriptHostTest, TraceCallPrintsTheEmptyCallPosition)
{
    // The host has not been started and no script is running, so the position has an empty name
    // and number 0.
    host.traceCall();
    EXPECT_TRUE(logged("---------------------------------------------------------------------------------------------------"
                       "\n () at 0: "));
}

TEST_F(ScriptHostTest, SaveStateHoldsTheTriggerNamesThenTheWorldHandlers)
{
    host.apiObjects().worldEvents.set(S_EVENT_ACTION_LAYER_OVER, "onLayer", {"World", "world"});
    MemoryStream stream;
    const int32_t written = host.writeState(stream);
    // Eight bytes come first, then sixteen u16 lengths making 32, then the 7 characters of
    // "onLayer": 47 in all.
    EXPECT_EQ(written, 8 + 2 * 16 + 7);
    ScriptHost other;
    stream.setPosition(0);
    EXPECT_EQ(other.readState(stream), written);
    EXPECT_EQ(other.apiObjects().worldEvents.get(S_EVENT_ACTION_LAYER_OVER), "onLayer");
    // With the last byte missing the handler name is one character short, and the read must answer
    // with a negative value instead of taking a shortened name.
    MemoryStream cut(stream.data(), written - 1);
    EXPECT_LT(other.readState(cut), 0);
}

} // namespace
} // namespace qm::test
