// Quest calls with three arguments run through the quest interpreter's stack, compared in
// the same run with a bare lua_pcall of a function given the same three strings. The quest
// functions read their arguments through quest:arg1..3() and call quest:run(), as the
// game's quests do; both sides add up the same lengths, which must match.
// Goal: the interpreter at most 1.5 times the bare calls, and no allocation in its calls once
// the first run has met their names.
#include "core/log/Log.h"
#include "game/QuestBinding.h"
#include "game/QuestLogic.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"

#include "AllocationCounter.h"
#include "BenchReport.h"
#include "BenchScriptSource.h"

#include <lua.hpp>

#include <cstdio>
#include <string>

namespace {

constexpr int kCalls = 10000;
constexpr int kRepeats = 15;
const char* const kArgs[] = {"first argument", "second", "third"};

const char* const kSource =
    "quest_total = 0\n"
    "direct_total = 0\n"
    "function quest_work()\n"
    "  local a, b, c = quest:arg1(), quest:arg2(), quest:arg3()\n"
    "  quest_total = quest_total + #a + #b + #c\n"
    "  quest:run()\n"
    "end\n"
    "function direct_work(a, b, c) direct_total = direct_total + #a + #b + #c end\n"
    "function system_reset() end\n";

struct Interpreter {
    Interpreter()
    {
        quests.attach(nullptr, &host);
        host.registrations().set(qm::ScriptRegistrations::kQuest,
                                 [this](lua_State* L) { qm::registerQuestScript(L, quests); });
        BenchScriptSource source(kSource);
        ok = host.initialize(source);
    }
    // The calls an event with kCalls entries would push, before the run.
    void push()
    {
        quests.stack.calls.clear();
        for (int i = kCalls; i > 0; --i)
            quests.stack.calls.push_back(
                qm::QuestCallRecord{i, qm::QuestCall{"work", {kArgs[0], kArgs[1], kArgs[2]}}, "door1", "use"});
        quests.stack.pending = kCalls;
    }
    void runQuests() { quests.runStack(); }
    void callDirectly()
    {
        lua_State* L = host.state();
        for (int i = 0; i < kCalls; ++i) {
            lua_getglobal(L, "direct_work");
            lua_pushstring(L, kArgs[0]);
            lua_pushstring(L, kArgs[1]);
            lua_pushstring(L, kArgs[2]);
            if (lua_pcall(L, 3, 0, 0) != 0)
                lua_pop(L, 1);
        }
    }
    double total(const char* name)
    {
        lua_getglobal(host.state(), name);
        const double value = lua_tonumber(host.state(), -1);
        lua_pop(host.state(), 1);
        return value;
    }

    qm::ScriptHost host;
    qm::QuestLogic quests;
    bool ok = false;
};

} // namespace

int main()
{
    using namespace qm;
    Log quiet;
    Log::setCurrent(&quiet);
    int status = 1;
    {
        Interpreter q;
        if (bench::check(q.ok, "the script host starts")) {
            std::vector<double> questTimes, directTimes;
            uint64_t allocations = 0;
            for (int r = 0; r < kRepeats; ++r) {
                q.push(); // an event pushes its calls before the run
                const uint64_t before = test::allocationCount();
                const double questTime = bench::secondsOf([&] { q.runQuests(); }) / kCalls;
                if (r > 0)
                    allocations += test::allocationCount() - before;
                questTimes.push_back(questTime);
                directTimes.push_back(bench::secondsOf([&] { q.callDirectly(); }) / kCalls);
            }
            const double expected = double(kRepeats) * kCalls * (14 + 6 + 5);
            bench::check(q.total("quest_total") == expected, "the quest functions read every argument (" +
                                                                 std::to_string(q.total("quest_total")) + " of " +
                                                                 std::to_string(expected) + " characters)");
            bench::check(q.total("direct_total") == expected, "the bare calls read every argument");
            bench::check(q.quests.stack.pending == 0 && q.quests.stack.calls.empty(), "the stack ran to its end");
            bench::Interleaved sides{questTimes, directTimes};
            std::printf("per call: quest interpreter %s us, bare lua_pcall %s us\n",
                        bench::formatSpread(sides.first(), "%.3f", 1e6).c_str(),
                        bench::formatSpread(sides.second(), "%.3f", 1e6).c_str());
            const bench::Spread ratio = sides.ratio();
            bench::printGoal("quest", bench::formatSpread(ratio, "%.2fx") + " bare lua_pcall",
                             "<= 1.50x bare lua_pcall", ratio.median <= 1.5);
            const double perCall = double(allocations) / (double(kRepeats - 1) * kCalls);
            bench::printGoal("quest allocations", std::to_string(perCall) + " per call after the first run",
                             "0 per call", allocations == 0);
        }
        status = bench::exitCode();
    }
    Log::setCurrent(nullptr);
    return status;
}
