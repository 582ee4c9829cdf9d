// The object repository (create, resolve, destroy 100,000 objects) and the resource
// sweep over 100,000 records, so later changes can be compared.
#include "core/paths/AppPaths.h"
#include "core/session/LoadingSession.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "objects/GameObject.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/KzResourceManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace qm;

// Stub objects and stub resources keep the timings to the cost of the bookkeeping around them.
// Each repository benchmark makes its own ObjectRepository current before it creates an object,
// and sets the current one to null only after its objects are destroyed. The two manager
// benchmarks build a SweepSetup outside the timed loop, which fills a manager with kCount named
// records: one reloads them all untimed before each timed sweep, the other looks them up by name.
constexpr int kCount = 100000;

// Every override returns a constant or does nothing, so little beyond the GameObject base is
// timed. release() must stay empty here: the unique_ptr in Objects owns the object and deletes it.
class BenchObject : public GameObject {
public:
    BenchObject() : GameObject("bench") {}
    GameObjectKind kind() const override { return GO_MODEL; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}
};

using Objects = std::vector<std::unique_ptr<BenchObject>>;

Objects createObjects()
{
    Objects objects;
    // Reserved up front, so the vector doesn't regrow and move its pointers inside the timed loops
    // that call this.
    objects.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        objects.push_back(std::make_unique<BenchObject>());
    return objects;
}

void repositoryCreateResolveDestroy(benchmark::State& state)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    for (auto _ : state) {
        Objects objects = createObjects();
        for (const auto& object : objects)
            benchmark::DoNotOptimize(resolveObjectHandle(makeObjectHandle(object.get())));
        // Destruction belongs to the timed cycle, and the next iteration starts with no objects
        // from this one.
        objects.clear();
    }
    ObjectRepository::setCurrent(nullptr);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(repositoryCreateResolveDestroy)->Unit(benchmark::kMillisecond);

void repositoryResolve(benchmark::State& state)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    Objects objects = createObjects();
    std::vector<uint32_t> handles;
    // Handles are made before the timed loop, each with bit 24 set on top of what makeObjectHandle
    // returned, so only resolving is measured.
    for (const auto& object : objects)
        handles.push_back(makeObjectHandle(object.get()) | 0x01000000u);
    for (auto _ : state) {
        for (const uint32_t handle : handles)
            benchmark::DoNotOptimize(resolveObjectHandle(handle));
    }
    // Left to the end of the scope, the objects would be destroyed after the current repository
    // had become null.
    objects.clear();
    ObjectRepository::setCurrent(nullptr);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(repositoryResolve)->Unit(benchmark::kMicrosecond);

// Every other object destroyed and made again: the free stack at work.
void repositoryChurn(benchmark::State& state)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    Objects objects = createObjects();
    for (auto _ : state) {
        // All 50,000 even places are emptied before the first is refilled, so the new objects are
        // made while that many are gone and the odd ones still live.
        for (size_t i = 0; i < objects.size(); i += 2)
            objects[i].reset();
        for (size_t i = 0; i < objects.size(); i += 2)
            objects[i] = std::make_unique<BenchObject>();
    }
    objects.clear();
    ObjectRepository::setCurrent(nullptr);
    // Half of kCount, as an iteration replaces only the even places.
    state.SetItemsProcessed(state.iterations() * kCount / 2);
}
BENCHMARK(repositoryChurn)->Unit(benchmark::kMillisecond);

struct BenchResource {
    // Takes nothing from the stream: the entry gets a fresh, empty resource whatever the header
    // holds.
    static int32_t readHeader(DataStream&, ResourceEntry<BenchResource>& entry)
    {
        entry.setData(std::make_unique<BenchResource>());
        return 1;
    }
};

class QuietSession : public LoadingSession {
public:
    void updateProgress(int32_t, float) override {}
    std::recursive_mutex& loaderLock() override { return lock_; }

private:
    std::recursive_mutex lock_;
};

// No header files: headers are given from memory.
constexpr ResourceKind kBenchKind = {"BenchManager", "BenchResource", 17, 17, false, "bench data", "bench", "", "",
    "", "", "Bench database", ""};

// Member order matters: context holds what is declared above it and manager is built from context,
// so each is constructed after what it needs and destroyed before it.
struct SweepSetup {
    AppPaths paths;
    FilePackageDBData database{paths};
    TimeManager clocks;
    QuietSession session;
    ResourceContext context{database, clocks, session};
    KzResourceManager<BenchResource, 17, 17> manager{kBenchKind, context};
    MemoryStream header;

    SweepSetup()
    {
        char name[16];
        for (int i = 0; i < kCount; ++i) {
            // Zero padding makes text order match number order; unpadded, r10 would sort before
            // r9. The longest name, r099999, takes 8 of the 16 bytes with its terminator.
            std::snprintf(name, sizeof name, "r%06d", i); // ascending: each insert appends
            manager.findOrCreate(name);
        }
        header.write("h", 1);
    }

    void loadAll()
    {
        for (size_t i = 0; i < manager.count(); ++i) {
            // One stream serves every record, so it is rewound before each load.
            header.setPosition(0);
            manager.record(i).entry().loadHeader(&header);
        }
    }
};

// A whole sweep cycle: one-second frames until every record was visited and released.
void resourceSweep(benchmark::State& state)
{
    SweepSetup setup;
    FrameTimeStep second;
    second.real.step = 1.0;
    // Whole division drops a remainder, so the visit limit must divide kCount for a cycle to reach
    // every record: a limit of 300 would give 333 frames, or 99,900 visits.
    const int frames = kCount / ResourceManagerBase::kMaxSweepVisits;
    for (auto _ : state) {
        // The sweep releases what was loaded, so each cycle needs a reload, kept off the clock.
        state.PauseTiming();
        setup.loadAll();
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i)
            setup.manager.collectGarbage(second);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(resourceSweep)->Unit(benchmark::kMillisecond);

void resourceFind(benchmark::State& state)
{
    SweepSetup setup;
    char name[16];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(name, sizeof name, "r%06d", i);
        benchmark::DoNotOptimize(&setup.manager.findOrCreate(name));
        // 7919 shares no factor with 100,000, so the steps reach every name before one repeats,
        // and neighbouring lookups land far apart: after 95028 comes 2947. Every name already
        // exists, so nothing is created.
        i = (i + 7919) % kCount;
    }
}
BENCHMARK(resourceFind);

} // namespace

BENCHMARK_MAIN();
