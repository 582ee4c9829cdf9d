#pragma once

#include "InertObject.h"
#include "SceneDataFixture.h"
#include "SceneTestBytes.h"
#include "physics/PhysicsSystem.h"
#include "scene/Light.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"
#include "scene/SkyDataManager.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLightData.h"
#include "scene/parts/SceneMemberFactory.h"
#include "scene/parts/ScenePartFactory.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qm {
class WaypointDataManager;
}

namespace qm::test {

// A member of any kind that notes each update as "name:bits" in a shared list.
class Member : public GameObject {
public:
    Member(GameObjectKind kind, std::string_view name, std::vector<std::string>* calls)
        : GameObject(name), kind_(kind), calls_(calls)
    {
    }

    GameObjectKind kind() const override { return kind_; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return ++pushes, true; }
    bool pop() override { return ++pops, true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool isHidden() const override { return hidden; }
    bool isVisible() const override { return true; }
    bool subStepUpdate(const FrameTimeStep&, uint32_t bits) override { return note(bits); }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return ++lightingChanges, true; }
    void release() override {}

    int32_t pushes = 0;
    int32_t pops = 0;
    int32_t lightingChanges = 0;
    bool hidden = false;

private:
    bool note(uint32_t bits)
    {
        if (calls_)
            calls_->push_back(std::string(name()) + ":" + std::to_string(bits));
        return true;
    }

    GameObjectKind kind_;
    std::vector<std::string>* calls_;
};

// A light whose flags, light set and filter volume the test sets.
class TestLight : public InertObject<Light, GO_LIGHT> {
public:
    using InertObject::InertObject;
    bool setShaderConstants(Material&, const gfx::Matrix&, ShaderEntry*, ShaderEntry*, int32_t) override
    {
        return true;
    }
    bool applyFixedFunction(int32_t) override { return true; }
    const LightSet* currentLightSet() const override { return set; }
    const Intersection* filterVolume() const override { return filter.get(); }

    const LightSet* set = nullptr;
    std::unique_ptr<Intersection> filter;
};

// Builds members as Members (lights as TestLights); initialisation fails for names in `failing`.
class TestMembers : public SceneMemberFactory {
public:
    GameObject* createModel(Scene&, const char*, const char* name) override { return make(GO_MODEL, name); }
    bool initializeModel(GameObject& model, const Pose&, uint32_t) override { return ok(model); }
    void applyModelProperty(GameObject&, const ModelProperty&) override {}
    void applyModelLightSet(GameObject& model, const LightSet& set) override
    {
        applied.push_back(std::string(model.name()) + "=" + set.name);
    }
    GameObject* createSprite(Scene&, const char*, const char* name) override { return make(GO_SPRITE, name); }
    bool initializeSprite(GameObject& sprite, const Pose&) override { return ok(sprite); }
    GameObject* createParticle(Scene&, const char*, const char* name) override { return make(GO_PARTICLE, name); }
    bool initializeParticle(GameObject& particle, const Pose&, const Vector3&) override { return ok(particle); }
    GameObject* createLight(Scene&, const char*, const char* name) override { return new TestLight(nullptr, nullptr, name); }
    bool splitDialogName(const char* name, std::string& dataName, std::string& label) override
    {
        const std::string text = name;
        const size_t dot = text.find('.');
        if (dot == std::string::npos)
            return false;
        dataName = text.substr(0, dot);
        label = text.substr(dot + 1);
        return true;
    }
    GameObject* createDialog(Scene&, const char* dataName, const char* label) override
    {
        return make(GO_DIALOG, std::string(dataName) + "." + label);
    }
    GameObject* createGrid(Scene&, const char* name) override
    {
        return std::find(failing.begin(), failing.end(), name) == failing.end() ? make(GO_GRID, name) : nullptr;
    }

    std::vector<std::string> calls;
    std::vector<std::string> applied;
    std::vector<std::string> failing;

private:
    GameObject* make(GameObjectKind kind, const std::string& name) { return new Member(kind, name, &calls); }
    bool ok(const GameObject& object) const
    {
        for (const std::string& name : failing)
            if (name == object.name())
                return false;
        return true;
    }
};

// The scene's parts from the engine's seams.
class TestParts : public ScenePartFactory {
public:
    std::unique_ptr<SceneCameraPart> createCamera(Scene& scene, const char* name) override;
    std::unique_ptr<SceneTrailPart> createTrail(Scene& scene) override;
    std::unique_ptr<SceneTriggersPart> createTriggers(Scene& scene) override;
    std::unique_ptr<SceneWaypointsPart> createWaypoints(Scene& scene) override;
    std::unique_ptr<SceneActionsPart> createActions(Scene& scene) override;

    // Scenes get waypoint sets over these records; none: scenes have no waypoints.
    WaypointDataManager* waypointData = nullptr;
};

// A package with scene data, skies and light sets, and a scene context over it.
class SceneFixture : public SceneDataFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A scene data file with no members.
    static std::vector<uint8_t> emptyScene(std::string_view name);
    static std::vector<uint8_t> skyFile();
    static std::vector<uint8_t> lightSetFile(const std::string& name);
    // Builds the package with the usual files ("town" complete) plus `extra`.
    bool buildPackage(const std::vector<PackageWriter::File>& extra = {});
    // A scene created and initialised on the record of that name; null on failure.
    Scene* makeScene(const char* name);
    void destroy(Scene* scene);

    LightDataManager lights{resourceKind(RK_LIGHT), context};
    SceneDataManager scenes{resourceKind(RK_SCENE_DATA), context};
    SkyDataManager skies{db, context};
    LightSetLibrary lightSets{db, [] { return 2; }};
    TestMembers members;
    TestParts parts;
    SceneContext sceneContext;
    // Scenes step their physics through the current system, as in the program.
    std::unique_ptr<PhysicsSystem> physics;
    int32_t cameraMode = 1;
    bool reflection = false;
};

} // namespace qm::test
