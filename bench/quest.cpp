// Running quest calls with three arguments through the quest interpreter's stack, compared
// in the same run with calling the same Lua function directly through lua_pcall.
#include "game/QuestLogic.h"
#include "script/ScriptHost.h"

#include "BenchScriptSource.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kCalls = 10000;

const char* const kSource = "count = 0\n"
                            "function quest_work(a, b, c) count = count + 1 end\n"
                            "function system_reset() end\n";

struct Interpreter {
    Interpreter()
    {
        BenchScriptSource source(kSource);
        if (!host.initialize(source))
            std::fprintf(stderr, "script host did not start\n");
        quests.attach(nullptr, &host);
    }
    // The calls an event with kCalls entries would push.
    void push()
    {
        quests.stack.calls.clear();
        for (int i = kCalls; i > 0; --i)
            quests.stack.calls.push_back(
                qm::QuestCallRecord{i, qm::QuestCall{"work", {"first argument", "second", "third"}}, "door1", "use"});
        quests.stack.pending = kCalls;
    }
    qm::ScriptHost host;
    qm::QuestLogic quests;
};

void callDirectly(lua_State* L)
{
    for (int i = 0; i < kCalls; ++i) {
        lua_getglobal(L, "quest_work");
        lua_pushstring(L, "first argument");
        lua_pushstring(L, "second");
        lua_pushstring(L, "third");
        if (lua_pcall(L, 3, 0, 0) != 0)
            lua_pop(L, 1);
    }
}

template <class Run>
double secondsOf(Run run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_QuestStack(benchmark::State& state)
{
    Interpreter q;
    for (auto _ : state) {
        state.PauseTiming();
        q.push();
        state.ResumeTiming();
        q.quests.runStack();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_QuestStack)->Unit(benchmark::kMillisecond);

void BM_DirectPcall(benchmark::State& state)
{
    Interpreter q;
    for (auto _ : state)
        callDirectly(q.host.state());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_DirectPcall)->Unit(benchmark::kMillisecond);

// Best of twenty rounds of each, measured side by side, since a loaded machine slows single
// rounds; the records are pushed before the clock starts, as an event pushes them before the run.
void printRatio()
{
    Interpreter q;
    double stack = 1e9;
    double direct = 1e9;
    for (int round = 0; round < 20; ++round) {
        q.push();
        stack = std::min(stack, secondsOf([&] { q.quests.runStack(); }));
        direct = std::min(direct, secondsOf([&] { callDirectly(q.host.state()); }));
    }
    std::printf("%d calls: quest interpreter %.2f ms, direct lua_pcall %.2f ms, ratio %.2f\n", kCalls, stack * 1e3,
                direct * 1e3, stack / direct);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    return 0;
}
