// The portal walk of a camera standing in twelve portals at once, between two areas that
// both hold it: every ordering of the portals is a path, so a walk that followed paths would
// take hours a frame. Each frame is timed and its culled set compared with the one the
// scene's geometry gives; a differing set fails the run.
#include "PortalCrowd.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kPortals = 12;
constexpr double kGoalMicroseconds = 1000.0; // a sixteenth of a 60 Hz frame, with room

bool sameAsReference(const test::PortalCrowd& crowd)
{
    return crowd.seenAreas() == crowd.expectedAreas() && crowd.seenPortals() == crowd.expectedPortals();
}

std::vector<double> frameMicroseconds;
bool workDiffered = false;

void portalFrame(benchmark::State& state)
{
    test::PortalCrowd crowd(kPortals);
    crowd.walk.resize();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(crowd.walk.testPortals());
        frameMicroseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (!sameAsReference(crowd)) {
            workDiffered = true;
            state.SkipWithError("the walk's culled areas or portals differ from the reference");
            break;
        }
    }
    state.counters["portals"] = double(crowd.pvs.portals.size());
}
BENCHMARK(portalFrame)->Unit(benchmark::kMicrosecond);

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (frameMicroseconds.empty() || workDiffered) {
        std::printf("portal walk: no result, the culled set differed from the reference\n");
        return 1;
    }
    const double median = percentile(frameMicroseconds, 0.5);
    std::printf("portal walk of %d crowding portals: median %.1f us a frame (10%% %.1f, 90%% %.1f)\n", kPortals, median,
                percentile(frameMicroseconds, 0.1), percentile(frameMicroseconds, 0.9));
    std::printf("GOAL|portals|%.1f us|%.0f us|%s\n", median, kGoalMicroseconds,
                median <= kGoalMicroseconds ? "met" : "not met");
    return 0;
}
