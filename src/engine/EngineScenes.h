#pragma once

#include "game/SessionHooks.h"
#include "render/RenderResourceManager.h"
#include "scene/SceneContext.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLightData.h"
#include "scene/parts/SceneMemberFactory.h"
#include "scene/parts/ScenePartFactory.h"

#include <memory>

namespace qm {

class EngineCore;
class ScriptWorld;

// The engine's side of scenes: the scene and light databases, the services scenes use,
// the builders of their parts and members, and the session's hooks around a scene change.
class EngineScenes final : public ScenePartFactory, public SceneMemberFactory, public SessionHooks {
public:
    explicit EngineScenes(EngineCore& engine);
    ~EngineScenes() override;
    EngineScenes(const EngineScenes&) = delete;
    EngineScenes& operator=(const EngineScenes&) = delete;

    // Registers the databases with the render core and the session; after the members exist.
    void connect();

    std::unique_ptr<SceneCameraPart> createCamera(Scene& scene, const char* name) override;
    std::unique_ptr<SceneTrailPart> createTrail(Scene& scene) override;
    std::unique_ptr<SceneTriggersPart> createTriggers(Scene& scene) override;
    std::unique_ptr<SceneWaypointsPart> createWaypoints(Scene& scene) override;
    std::unique_ptr<SceneActionsPart> createActions(Scene& scene) override;

    // No member kind can be built yet: each create answers null.
    GameObject* createModel(Scene&, const char*, const char*) override { return nullptr; }
    bool initializeModel(GameObject&, const Pose&, uint32_t) override { return false; }
    void applyModelProperty(GameObject&, const ModelProperty&) override {}
    void applyModelLightSet(GameObject&, const LightSet&) override {}
    GameObject* createSprite(Scene&, const char*, const char*) override { return nullptr; }
    bool initializeSprite(GameObject&, const Pose&) override { return false; }
    GameObject* createParticle(Scene&, const char*, const char*) override { return nullptr; }
    bool initializeParticle(GameObject&, const Pose&, const Vector3&) override { return false; }
    GameObject* createLight(Scene& scene, const char* dataName, const char* name) override;
    bool splitDialogName(const char* name, std::string& dataName, std::string& label) override;
    GameObject* createDialog(Scene&, const char*, const char*) override { return nullptr; }
    GameObject* createGrid(Scene&, const char*) override { return nullptr; }

    void runQueuedEvents() override;
    void setSoundScene(Scene* scene) override;
    void setScriptsDisabled(bool disabled) override;
    void releaseSceneData() override;
    bool restoreSceneData() override;

    SceneDataManager sceneData;
    LightDataManager lightData;
    SceneContext context;

private:
    EngineCore& engine_;
    std::unique_ptr<RenderResourceManager> sceneSlot_;
    std::unique_ptr<RenderResourceManager> lightSlot_;
    std::unique_ptr<ScriptWorld> world_;
};

} // namespace qm
