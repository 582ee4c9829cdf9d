// Dispatching queued script calls with two string arguments, compared in the same
// run with calling the same Lua function directly through lua_pcall.
// The side-by-side rounds: before each, the script defines the handler anew with another
// weight; check: each round of each side adds up the arguments' lengths times that round's
// weight, for every call.
#include "core/log/Log.h"
#include "script/ScriptHost.h"

#include "BenchReport.h"
#include "BenchScriptSource.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kCalls = 100000;

const char* const kSource = "count = 0\n"
                            "function define_handler(weight)\n"
                            "  function handler(a, b) count = count + (#a + #b) * weight end\n"
                            "end\n"
                            "define_handler(1)\n"
                            "function system_reset() end\n";

struct Host {
    Host()
    {
        BenchScriptSource source(kSource);
        if (!host.initialize(source))
            std::fprintf(stderr, "script host did not start\n");
    }
    qm::ScriptHost host;
};

void dispatchQueued(qm::ScriptHost& host)
{
    for (int i = 0; i < kCalls; ++i)
        host.postEvent("bench", qm::ScriptStringArgs("handler", "first argument", "second"));
    while (host.queue().pending() > 0)
        host.dispatch();
}

void callDirectly(lua_State* L)
{
    for (int i = 0; i < kCalls; ++i) {
        lua_getglobal(L, "handler");
        lua_pushstring(L, "first argument");
        lua_pushstring(L, "second");
        if (lua_pcall(L, 2, 0, 0) != 0)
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

void BM_DispatchQueuedCalls(benchmark::State& state)
{
    Host h;
    for (auto _ : state)
        dispatchQueued(h.host);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_DispatchQueuedCalls)->Unit(benchmark::kMillisecond);

void BM_DirectPcall(benchmark::State& state)
{
    Host h;
    for (auto _ : state)
        callDirectly(h.host.state());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
}
BENCHMARK(BM_DirectPcall)->Unit(benchmark::kMillisecond);

double countOf(lua_State* L)
{
    lua_getglobal(L, "count");
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// Best of five rounds of each, measured side by side, the handler defined anew before each.
void printRatio()
{
    Host h;
    lua_State* L = h.host.state();
    double queued = 1e9;
    double direct = 1e9;
    int wrong = 0;
    for (int round = 0; round < 5; ++round) {
        const int weight = round + 2;
        const double expected = double(kCalls) * (14 + 6) * weight;
        wrong += !callScript(L, "define_handler", weight); // the script defines the handler again
        double before = countOf(L);
        queued = std::min(queued, secondsOf([&] { dispatchQueued(h.host); }));
        wrong += countOf(L) - before != expected;
        before = countOf(L);
        direct = std::min(direct, secondsOf([&] { callDirectly(L); }));
        wrong += countOf(L) - before != expected;
    }
    qm::bench::check(wrong == 0, std::to_string(wrong) + " of 10 rounds did not call the handler of their round "
                                                         "once for each call");
    std::printf("%d calls: queued dispatch %.2f ms, direct lua_pcall %.2f ms, ratio %.2f\n", kCalls, queued * 1e3,
                direct * 1e3, queued / direct);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    return qm::bench::exitCode();
}
