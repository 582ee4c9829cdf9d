/*
 * Gives model tests their surroundings without a real scene: a simple camera, a host whose answers
 * are public fields, and a fixture that builds models from headers held in memory. A resource is
 * written to a memory stream, loaded into a named record, and placed as one or more models on the
 * shared host. Tests set the host's fields before a call and read the lists and counters it filled
 * afterwards. The fixture owns the models and drops them before the material environment goes.
 */
#pragma once

#include "ModelFixture.h"
#include "SceneDataFixture.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/Intersection.h"
#include "model/Model.h"
#include "model/ModelDataManager.h"
#include "model/ModelElement.h"
#include "model/ModelHeader.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"
#include "render/RenderList.h"
#include "render/material/MaterialEnvironment.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qm::test {

// A camera at `position` looking down minus z with a 90 degree view, 100 units deep; the
// screen point of (x, y) at depth d is (512 + 512 x / d, 384 - 384 y / d).
class FakeCamera : public ModelCamera {
public:
    Vector3 position() const override { return eye; }
    Vector3 direction() const override { return {0.0f, 0.0f, 1.0f}; }
    bool isWithinDistance(const Intersection&) const override { return true; }
    // Only the depth of the bounding sphere counts, not the sides or the far end. With the eye at
    // z = 10, a centre at z = 12 with radius 3 gives -2 + 3 = 1 and is still in view.
    bool inViewVolume(const Intersection& volume) const override
    {
        const Vector3 c = volume.matrix().translation - eye;
        return -c.z + volume.radius() > 0.0f;
    }
    Vector3 projectToScreen(const Vector3& point) const override
    {
        const Vector3 c = point - eye;
        const float depth = -c.z;
        // The floor keeps a point level with the eye from dividing by zero.
        const float d = std::fabs(depth) > 1e-6f ? std::fabs(depth) : 1e-6f;
        Vector3 out{512.0f + 512.0f * c.x / d, 384.0f - 384.0f * c.y / d, depth};
        // Points level with or behind the eye are pushed far off the screen: (0, 0, 12) has depth
        // -2 and lands at (20512, 20384).
        if (depth <= 0.0f) {
            out.x += 20000.0f;
            out.y += 20000.0f;
        }
        return out;
    }
    float actionRange() const override { return range; }
    float viewVolumeParameter() const override { return 0.0f; }
    void setViewVolume(float, float) override {}
    void updateViewVolume() override {}
    void testActionPoint(Model&, int32_t zone) override { offered.push_back(zone); }

    Vector3 eye{0.0f, 0.0f, 10.0f};
    float range = 100.0f;
    std::vector<int32_t> offered;
};

// The scene around a model: one camera, an optional occluder at a distance, a cursor.
class FakeHost : public ModelHost {
public:
    bool hasModelNamed(const Model&, const char* name) const override { return names.count(name) > 0; }
    GameObject* findObject(const Model&, const char*) const override { return target; }
    int32_t lightSetMode(const Model&) const override { return 1; }
    const LightSet* namedLightSet(const char*) override { return nullptr; }
    const LightSet* dynamicLightSet(const Model&, const Intersection&) override { return dynamicSet; }
    const char* lightSetName(const LightSet&) const override { return setName.c_str(); }
    void lightSetColours(const LightSet&, std::vector<MaterialColorSet>& out) const override { out = colours; }
    // Without `lightsFor`, `out` stays as the caller passed it; the result is false either way.
    bool collectLights(const Model&, std::vector<uint32_t>& out, const Intersection& volume, const LightSet*) override
    {
        if (lightsFor)
            lightsFor(volume, out);
        return false;
    }
    uint32_t addLight(const Model&, const char* name, const char*) override
    {
        return makeLight ? makeLight(name) : 0;
    }
    void deleteLight(const Model&, uint32_t) override {}
    void deleteParticle(const Model&, uint32_t) override {}
    RenderList* renderList() override { return &list; }
    MeshDevice meshDevice() override { return {}; }
    ModelCamera* camera(const Model&) override { return withCamera ? &view : nullptr; }
    int32_t cameraMode() const override { return mode; }
    bool fixedScreen() const override { return fixedScreenMode; }
    bool visibleOnScreen(const Model& model) const override { return hiddenOnScreen.count(&model) == 0; }
    bool cursor(float& x, float& y) const override
    {
        x = cursorX;
        y = cursorY;
        return true;
    }
    // `hit` is written even when nothing blocks, so the result decides. An occluder exactly at
    // `distance` does not block.
    bool raycastClosest(const Model&, const Vector3&, const Vector3&, float distance, float& hit) override
    {
        hit = occluder;
        return occluder < distance;
    }
    bool receptorDisplay(const Model&) const override { return receptors; }
    bool gridDisplay(const Model&) const override { return grid; }
    bool controllerDebug() const override { return eventLog; }
    // One visibility block: the next registration index, and the elements the walk reaches.
    bool registerVisibility(Model& model) override
    {
        // Indices run 0, 1, 2 in order of registration and are not reused, since unregistering
        // leaves this counter alone.
        model.setPvsIndex(registrations++);
        return true;
    }
    void unregisterVisibility(Model& model) override
    {
        model.setPvsIndex(-1);
        ++unregistrations;
    }
    // Counts the call and, as the count starts at 0, answers true.
    bool updateVisibility(Model&) override { return ++visibilityUpdates > 0; }
    bool elementVisible(const Model&, int32_t element) const override { return seenElements.count(element) > 0; }
    void setMirrorPlane(const Vector3& point, const Vector3& normal) override { mirrors.push_back({point, normal}); }
    // Entries read "hero caster" or "shadow_floor receiver"; a model that is neither still leaves
    // its bare name, and unregistering adds "-hero".
    void registerShadows(Model& model, bool caster, bool receiver) override
    {
        shadowCalls.push_back(std::string(model.displayName()) + (caster ? " caster" : "") +
                              (receiver ? " receiver" : ""));
    }
    void unregisterShadows(Model& model) override { shadowCalls.push_back("-" + std::string(model.displayName())); }
    std::unique_ptr<ModelAnimation> createAnimation(Model& model) override
    {
        return makeAnimation ? makeAnimation(model) : nullptr;
    }
    ModelWorld& world() override { return worldOverride ? *worldOverride : ModelHost::world(); }
    MorphDataManager* morphs() override { return morphData; }
    PhysicsScene* physicsScene(const Model&) override { return physics; }
    // The pose is handed over even when no place is free, so a caller must go by the result.
    bool findFreeTrailPose(const Model&, Pose& out) override
    {
        out = trailPose;
        return freeTrail;
    }

    FakeCamera view;
    bool withCamera = true;
    int32_t mode = 0;
    bool fixedScreenMode = false;
    std::set<const Model*> hiddenOnScreen;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    // Far beyond ordinary ray lengths, so nothing is hidden until a test brings it nearer.
    float occluder = 1e9f;
    bool receptors = false;
    bool grid = false;
    bool eventLog = false;
    GameObject* target = nullptr;
    std::set<std::string> names;
    const LightSet* dynamicSet = nullptr;
    std::string setName;
    std::vector<MaterialColorSet> colours;
    int32_t registrations = 0;
    int32_t unregistrations = 0;
    int32_t visibilityUpdates = 0;
    std::vector<std::pair<Vector3, Vector3>> mirrors;
    std::vector<std::string> shadowCalls;
    // Both elements of the "chest" model are reached by default; a resource with more elements
    // needs its further indices added.
    std::set<int32_t> seenElements{0, 1};
    std::function<uint32_t(const char* name)> makeLight;
    // The lights a volume collects; none without it.
    std::function<void(const Intersection&, std::vector<uint32_t>&)> lightsFor;
    // This and the two pointers below are borrowed: what they point to must outlive its use by the
    // models.
    ModelWorld* worldOverride = nullptr;
    MorphDataManager* morphData = nullptr;
    PhysicsScene* physics = nullptr;
    bool freeTrail = false;
    Pose trailPose;
    // Tests above the models plug their animation in.
    std::function<std::unique_ptr<ModelAnimation>(Model&)> makeAnimation;
    RenderList list;
};

// Models over resources read from memory: "chest" is the two-element model of the model
// tests (its second element hidden at start), each level with the bone "root".
class ModelObjectFixture : public SceneDataFixture {
protected:
    void SetUp() override
    {
        SceneDataFixture::SetUp();
        // The environment points at the fixture's settings, so a test can change `video` later,
        // before it pushes a model.
        env.video = &video;
        MaterialEnvironment::setCurrent(&env);
    }
    void TearDown() override
    {
        // Models go first, while the environment is still current and the host and records they
        // were built on still exist.
        models.clear();
        MaterialEnvironment::setCurrent(nullptr);
        SceneDataFixture::TearDown();
    }

    // Reads the model's header into the record of that name.
    ModelDataManager::Record& resource(const std::string& name, KzModel& model)
    {
        ModelDataManager::Record& record = data.findOrCreate(name);
        // A name is loaded once: a second call returns the same record and ignores `model`, so a
        // different header needs a different name.
        if (record.entry().has(ResourceEntryBase::HEADER_LOADED))
            return record;
        MemoryStream file;
        writeModelHeader(file, model);
        // Writing leaves the position at the end; loading has to start at the first byte.
        file.setPosition(0);
        // Read from memory, not from the packages the manager looked in.
        record.entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
        EXPECT_TRUE(record.entry().loadHeader(&file)) << (log.records().empty() ? "" : log.records().back().text);
        return record;
    }
    ModelDataManager::Record& chest()
    {
        // Built on each call but written only the first time; the record does not need it once the
        // header is in the stream.
        auto model = twoElementModel();
        return resource("chest", *model);
    }
    // The reference stays good while more models are placed, because a growing vector moves the
    // pointers and not the models. The model is created but not pushed; tests do that themselves.
    Model& place(ModelDataManager::Record& record, const char* name, const Pose& pose = Pose{})
    {
        models.emplace_back(Model::createModel(host, 1, record, name));
        Model& m = *models.back();
        m.create(pose, 0);
        return m;
    }

    VideoSettings video;
    MaterialEnvironment env;
    ModelDataManager data{context};
    FakeHost host;
    // Declared after the host and the records, so it is also destroyed before them.
    std::vector<std::unique_ptr<Model>> models;
};

} // namespace qm::test
