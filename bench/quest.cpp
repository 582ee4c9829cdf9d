// Quest calls with three arguments run through the quest interpreter's stack, compared in
// the same run with a bare lua_pcall of the same quest function. The function reads its
// arguments through quest:arg1..3() and calls quest:run(), as the game's quests do; the bare
// side passes it the same three arguments the way those reads find them (the quest's current
// call, set before each lua_pcall, inside a run as the interpreter's calls are), so the two
// sides differ by the interpreter's own work alone.
// Inputs move: the calls' arguments differ from call to call and from repeat to repeat, and
// before each repeat the script defines the quest function anew with another weight.
// Checks, for every repeat: both sides add up the arguments' lengths times the weight of that
// repeat's function, each side exactly as the sum worked out here, and every call asked for
// a run.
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
#include <vector>

namespace {

constexpr int kCalls = 10000;
constexpr int kRepeats = 15;
// Arguments of several lengths (all short enough to stay in a string's own storage).
const char* const kArgs[] = {"first argument", "second", "third", "a", "fourth one", "", "fifth arg"};
constexpr int kArgCount = int(sizeof kArgs / sizeof kArgs[0]);

// The arguments of call i of repeat r.
const char* argOf(int r, int i, int k)
{
    return kArgs[(i * 3 + k * 5 + r) % kArgCount];
}

const char* const kSource =
    "quest_total = 0\n"
    "parameters_total = 0\n"
    "function define_work(weight)\n"
    "  function quest_work()\n"
    "    local a, b, c = quest:arg1(), quest:arg2(), quest:arg3()\n"
    "    quest_total = quest_total + (#a + #b + #c) * weight\n"
    "    quest:run()\n"
    "  end\n"
    "end\n"
    "define_work(1)\n"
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
    // The calls of repeat r, in the order they run.
    void prepare(int r)
    {
        records.clear();
        for (int i = 0; i < kCalls; ++i)
            records.push_back(qm::QuestCallRecord{
                i + 1, qm::QuestCall{"work", {argOf(r, i, 0), argOf(r, i, 1), argOf(r, i, 2)}}, "door1", "use"});
    }
    // The calls an event with kCalls entries would push, before the run (the last runs first).
    void push()
    {
        quests.stack.calls.clear();
        for (int i = kCalls; i-- > 0;)
            quests.stack.calls.push_back(records[size_t(i)]);
        quests.stack.pending = kCalls;
    }
    // The script defines the quest function again, with another weight.
    bool redefine(int weight) { return callScript(host.state(), "define_work", weight); }
    void runQuests() { quests.runStack(); }
    // The quest function by lua_pcall, its arguments where quest:arg1..3() read them. A run
    // is in progress, as for the interpreter's calls: quest:run() asks for one more.
    void callBare()
    {
        lua_State* L = host.state();
        quests.stack.flags |= qm::QuestStack::kRunning;
        for (int i = 0; i < kCalls; ++i) {
            quests.stack.current = records[size_t(i)];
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
            const qm::QuestCall& call = records[size_t(i)].call;
            lua_pushstring(L, call.args[0].c_str());
            lua_pushstring(L, call.args[1].c_str());
            lua_pushstring(L, call.args[2].c_str());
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
    std::vector<qm::QuestCallRecord> records;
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
            int wrongQuest = 0, wrongBare = 0, wrongParameters = 0, wrongRuns = 0, notDefined = 0;
            for (int r = 0; r < kRepeats; ++r) {
                // Repeat r: its own arguments, and the quest function defined anew with weight r + 1.
                q.prepare(r);
                notDefined += !q.redefine(r + 1);
                double lengths = 0.0;
                for (const QuestCallRecord& record : q.records)
                    for (const std::string& arg : record.call.args)
                        lengths += double(arg.size());
                const double expected = lengths * double(r + 1);
                q.push(); // an event pushes its calls before the run
                double read = q.total("quest_total");
                const uint64_t before = test::allocationCount();
                const double questTime = bench::secondsOf([&] { q.runQuests(); }) / kCalls;
                if (r > 0)
                    allocations += test::allocationCount() - before;
                questTimes.push_back(questTime);
                wrongQuest += q.total("quest_total") - read != expected ||
                              q.quests.stack.pending != 0 || !q.quests.stack.calls.empty();
                read = q.total("quest_total");
                bareTimes.push_back(bench::secondsOf([&] { q.callBare(); }) / kCalls);
                wrongBare += q.total("quest_total") - read != expected;
                wrongRuns += q.quests.stack.pending != kCalls; // each call asked for one more run
                q.quests.stack.pending = 0;
                read = q.total("parameters_total");
                parameterTimes.push_back(bench::secondsOf([&] { q.callWithParameters(); }) / kCalls);
                wrongParameters += q.total("parameters_total") - read != lengths;
            }
            const auto of = [](int wrong) { return " (" + std::to_string(wrong) + " of " + std::to_string(kRepeats) + " repeats)"; };
            bench::check(notDefined == 0, "the script defines the quest function anew before each repeat" + of(notDefined));
            bench::check(wrongQuest == 0, "the interpreter's calls of every repeat read every argument with that "
                                          "repeat's function and run the stack to its end" + of(wrongQuest));
            bench::check(wrongBare == 0, "the bare calls of every repeat read every argument with that repeat's "
                                         "function" + of(wrongBare));
            bench::check(wrongParameters == 0, "the calls with parameters read every argument" + of(wrongParameters));
            bench::check(wrongRuns == 0, "every bare call asked for a run" + of(wrongRuns));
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
