// The engine's CPU work per frame for 1,000 placed models of one resource: the sub-step and
// frame updates of every model, the render entry's visibility tests and the render list's
// passes over the drawn elements. Printed per frame and as a share of a 16.7 ms frame.
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/session/LoadingSession.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "core/volume/Intersection.h"
#include "model/KzModelDefault.h"
#include "model/Model.h"
#include "model/ModelDataManager.h"
#include "model/ModelHeader.h"
#include "model/ModelHost.h"
#include "objects/ObjectRepository.h"
#include "render/RenderList.h"
#include "render/material/MaterialEnvironment.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceContext.h"
#include "scene/LightSet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kModels = 1000;
constexpr double kFrameSeconds = 0.0167;

class Session : public LoadingSession {
public:
    void updateProgress(int32_t, float) override {}
    std::recursive_mutex& loaderLock() override { return lock_; }

private:
    std::recursive_mutex lock_;
};

// A camera 50 units behind the models, which stand on a 40 x 25 grid in front of it.
class Camera : public ModelCamera {
public:
    Vector3 position() const override { return {0.0f, 0.0f, 50.0f}; }
    Vector3 direction() const override { return {0.0f, 0.0f, 1.0f}; }
    bool isWithinDistance(const Intersection& volume) const override
    {
        return length(volume.matrix().translation - position()) - volume.radius() < 3000.0f;
    }
    bool inViewVolume(const Intersection& volume) const override
    {
        return volume.matrix().translation.z - volume.radius() < 50.0f;
    }
    Vector3 projectToScreen(const Vector3& point) const override
    {
        const float depth = 50.0f - point.z;
        return {512.0f + 512.0f * point.x / depth, 384.0f - 384.0f * point.y / depth, depth};
    }
    float actionRange() const override { return 2.0f; }
    float viewVolumeParameter() const override { return 0.0f; }
    void setViewVolume(float, float) override {}
    void updateViewVolume() override {}
    void testActionPoint(Model&, int32_t) override {}
};

LightSet named(const char* name)
{
    LightSet set;
    set.name = name;
    return set;
}

class Host : public ModelHost {
public:
    bool hasModelNamed(const Model&, const char*) const override { return false; }
    GameObject* findObject(const Model&, const char*) const override { return nullptr; }
    int32_t lightSetMode(const Model&) const override { return 1; }
    const LightSet* namedLightSet(const char*) override { return &set; }
    const LightSet* dynamicLightSet(const Model&, const Intersection&) override { return &set; }
    const char* lightSetName(const LightSet& s) const override { return s.name.c_str(); }
    bool collectLights(const Model&, std::vector<uint32_t>& out, const Intersection&, const LightSet*) override
    {
        out.clear();
        return false;
    }
    uint32_t addLight(const Model&, const char*, const char*) override { return 0; }
    void deleteLight(const Model&, uint32_t) override {}
    void deleteParticle(const Model&, uint32_t) override {}
    RenderList* renderList() override { return &list; }
    MeshDevice meshDevice() override { return {}; }
    ModelCamera* camera(const Model&) override { return &view; }
    int32_t cameraMode() const override { return 0; }
    bool cursor(float&, float&) const override { return false; }
    bool raycastClosest(const Model&, const Vector3&, const Vector3&, float, float&) override { return false; }
    bool receptorDisplay(const Model&) const override { return false; }
    bool gridDisplay(const Model&) const override { return false; }

    Camera view;
    RenderList list;
    LightSet set = named("bench");
};

// Two elements of one level each: one triangle, one material, the bones "bip01" and "hand".
std::unique_ptr<KzModelDefault> resource()
{
    auto model = std::make_unique<KzModelDefault>();
    for (const char* name : {"body", "hat"}) {
        auto element = std::make_unique<KzModelElement>();
        element->name = name;
        KzMesh& level = element->levels[0];
        MeshSubset subset;
        subset.vertexCount = 3;
        subset.indexCount = 3;
        subset.primitiveCount = 1;
        level.subsets.push_back(subset);
        level.bounds.halfExtents = {0.5f, 1.0f, 0.5f};
        for (const char* bone : {"bip01", "hand"}) {
            MeshBone b;
            b.name = bone;
            b.paletteSlot = uint32_t(level.bones.size() + 1) | (level.bones.empty() ? 0u : 1u << 8);
            b.bind = {0, 0, 0, 1, 0, 0.5f, 0, 1, 1, 1};
            level.bones.push_back(b);
        }
        model->elements.push_back(std::move(element));
    }
    KzActionZone zone;
    zone.name = "use";
    zone.size = {0.3f, 0.3f, 0.3f};
    model->actionZones.push_back(zone);
    return model;
}

void modelsFrame(benchmark::State& state)
{
    Log quiet;
    Log::setCurrent(&quiet);
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    VideoSettings video;
    MaterialEnvironment env;
    env.video = &video;
    MaterialEnvironment::setCurrent(&env);
    {
        AppPaths paths;
        FilePackageDBData db{paths};
        TimeManager clocks;
        Session session;
        ResourceContext context{db, clocks, session};
        ModelDataManager data{context};
        Host host;
        ModelDataManager::Record& record = data.findOrCreate("crate");
        record.entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
        MemoryStream header(true);
        writeModelHeader(header, *resource());
        header.setPosition(0);
        if (!record.entry().loadHeader(&header)) {
            state.SkipWithError("no resource");
            return;
        }
        std::vector<std::unique_ptr<Model>> models;
        for (int32_t i = 0; i < kModels; ++i) {
            const std::string name = "crate" + std::to_string(i);
            models.emplace_back(Model::createModel(host, 1, record, name.c_str()));
            Pose pose;
            pose.translation = {float(i % 40) - 20.0f, 0.0f, -float(i / 40)};
            models.back()->create(pose, 0);
            models.back()->actions().zones.at(0).flags = ActionZone::kEnabled;
            models.back()->push();
        }
        FrameTimeStep step;
        step.game.step = step.world.step = step.real.step = 0.0125;
        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            for (std::unique_ptr<Model>& m : models) {
                m->subStepUpdate(step, 2);
                m->subStepLateUpdate(step, 2);
            }
            for (std::unique_ptr<Model>& m : models)
                m->frameUpdate(step, 0);
            host.list.refreshActiveFlags();
            host.list.collectActive();
            host.list.renderScene(nullptr);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const double frames = double(state.iterations());
        state.counters["ms_per_frame"] = seconds * 1e3 / frames;
        state.counters["frame_share"] = seconds / frames / kFrameSeconds;
        for (std::unique_ptr<Model>& m : models)
            m->pop();
        models.clear();
    }
    MaterialEnvironment::setCurrent(nullptr);
    ObjectRepository::setCurrent(nullptr);
    Log::setCurrent(nullptr);
}
BENCHMARK(modelsFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
