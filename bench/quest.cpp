// Quest calls with three arguments run through the quest interpreter's stack, compared in
// the same run with a bare lua_pcall of the same quest function. The function reads its
// arguments through quest:arg1..3() and calls quest:run(), as the game's quests do; the bare
// side passes it the same three arguments the way those reads find them (the quest's current
// call, set before each lua_pcall, inside a run as the interpreter's calls are), so the two
// sides differ by the interpreter's own work alone. Both sides add up the same lengths and
// ask for the same runs, which must match.
// Goal: the interpreter at most 1.5 times the bare calls, and no allocation in its calls once
// the first run has met their names. Apart, for reference: a bare lua_pcall of a function
// given the three strings as its parameters, which reads them without a quest call.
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
    "parameters_total = 0\n"
    "function quest_work()\n"
    "  local a, b, c = quest:arg1(), quest:arg2(), quest:arg3()\n"
    "  quest_total = quest_total + #a + #b + #c\n"
    "  quest:run()\n"
    "end\n"
    "function parameters_work(a, b, c) parameters_total = parameters_total + #a + #b + #c end\n"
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
    // The quest function by lua_pcall, its arguments where quest:arg1..3() read them. A run
    // is in progress, as for the interpreter's calls: quest:run() asks for one more.
    void callBare()
    {
        lua_State* L = host.state();
        const qm::QuestCallRecord record{1, qm::QuestCall{"work", {kArgs[0], kArgs[1], kArgs[2]}}, "door1", "use"};
        quests.stack.flags |= qm::QuestStack::kRunning;
        for (int i = 0; i < kCalls; ++i) {
            quests.stack.current = record;
            lua_getglobal(L, "quest_work");
            if (lua_pcall(L, 0, 0, 0) != 0)
                lua_pop(L, 1);
        }
        quests.stack.flags &= ~qm::QuestStack::kRunning;
    }
    void callWithParameters()
    {
        lua_State* L = host.state();
        for (int i = 0; i < kCalls; ++i) {
            lua_getglobal(L, "parameters_work");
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
            std::vector<double> questTimes, bareTimes, parameterTimes;
            uint64_t allocations = 0;
            double questRead = 0.0, bareRead = 0.0;
            int64_t bareRuns = 0;
            for (int r = 0; r < kRepeats; ++r) {
                q.push(); // an event pushes its calls before the run
                double read = q.total("quest_total");
                const uint64_t before = test::allocationCount();
                const double questTime = bench::secondsOf([&] { q.runQuests(); }) / kCalls;
                if (r > 0)
                    allocations += test::allocationCount() - before;
                questTimes.push_back(questTime);
                questRead += q.total("quest_total") - read;
                read = q.total("quest_total");
                bareTimes.push_back(bench::secondsOf([&] { q.callBare(); }) / kCalls);
                bareRead += q.total("quest_total") - read;
                bareRuns += q.quests.stack.pending; // each call asked for one more run
                q.quests.stack.pending = 0;
                parameterTimes.push_back(bench::secondsOf([&] { q.callWithParameters(); }) / kCalls);
            }
            const double expected = double(kRepeats) * kCalls * (14 + 6 + 5);
            const auto characters = [&](double read) {
                return " (" + std::to_string(read) + " of " + std::to_string(expected) + " characters)";
            };
            bench::check(questRead == expected, "the interpreter's calls read every argument" + characters(questRead));
            bench::check(bareRead == expected, "the bare calls read every argument" + characters(bareRead));
            bench::check(q.total("parameters_total") == expected, "the calls with parameters read every argument");
            bench::check(bareRuns == int64_t(kRepeats) * kCalls, "every bare call asked for a run");
            bench::check(q.quests.stack.pending == 0 && q.quests.stack.calls.empty(), "the stack ran to its end");
            bench::Interleaved sides{questTimes, bareTimes};
            bench::Interleaved parameters{questTimes, parameterTimes};
            std::printf("per call: quest interpreter %s us, bare lua_pcall of the quest function %s us, bare "
                        "lua_pcall given the strings as parameters %s us (the interpreter %s that)\n",
                        bench::formatSpread(sides.first(), "%.3f", 1e6).c_str(),
                        bench::formatSpread(sides.second(), "%.3f", 1e6).c_str(),
                        bench::formatSpread(parameters.second(), "%.3f", 1e6).c_str(),
                        bench::formatSpread(parameters.ratio(), "%.2fx").c_str());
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
