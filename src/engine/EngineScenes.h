#pragma once

#include "game/SessionHooks.h"
#include "render/RenderResourceManager.h"
#include "scene/SceneContext.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLightData.h"
#include "scene/light/ModelLightRecordsOfScene.h"
#include "scene/parts/SceneMemberFactory.h"
#include "scene/parts/ScenePartFactory.h"
#include "scene/particle/ParticleDataManager.h"
#include "scene/particle/ParticleHost.h"
#include "scene/sprite/SpriteHost.h"
#include "scene/waypoint/WaypointInstanceHost.h"

#include <memory>

namespace qm {

class EngineCameraContext;
class RainMapDataManager;
class RainPainter;
class SkyDome;
class SkyPainter;
class EngineWorldCamera;
class EngineScreenActions;
class EngineWorldCommands;
class EngineCore;
class SceneTriggers;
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

    // Models (EngineModels.cpp).
    GameObject* createModel(Scene& scene, const char* dataName, const char* name) override;
    bool initializeModel(GameObject& model, const Pose& pose, uint32_t flag) override;
    void applyModelProperty(GameObject& model, const ModelProperty& property) override;
    void applyModelLightSet(GameObject& model, const LightSet& set) override;
    // A model of the scene that reads its name and state from a save game.
    GameObject* createModelForLoading(Scene& scene, const char* dataName);
    // Member kinds not built yet: each create answers null.
    // Sprites (EngineParticles.cpp).
    GameObject* createSprite(Scene& scene, const char* sourceName, const char* name) override;
    bool initializeSprite(GameObject& sprite, const Pose& pose) override;
    GameObject* createSpriteForLoading(Scene& scene, const char* sourceName);
    // Particles (EngineParticles.cpp).
    GameObject* createParticle(Scene& scene, const char* dataName, const char* name) override;
    bool initializeParticle(GameObject& particle, const Pose& pose, const Vector3& size) override;
    // A particle of the scene that reads its name and state from a save game.
    GameObject* createParticleForLoading(Scene& scene, const char* dataName);
    GameObject* createLight(Scene& scene, const char* dataName, const char* name) override;
    bool splitDialogName(const char* name, std::string& dataName, std::string& label) override;
    GameObject* createDialog(Scene& scene, const char* dataName, const char* label) override;
    // Grids (EngineGrids.cpp): over the scene's walk grid "grid_" + the scene's name.
    GameObject* createGrid(Scene& scene, const char* name) override;
    GameObject* createGridForLoading(Scene& scene, const char* resourceName);

    void runQueuedEvents() override;
    void setSoundScene(Scene* scene) override;
    void setScriptsDisabled(bool disabled) override;
    void releaseSceneData() override;
    bool restoreSceneData() override;
    // Save games and the loading screen (EngineSessionHooks.cpp).
    void releaseUnusedSceneData() override;
    void finishLoadingStep() override;
    void callHandler(const std::string& name) override;
    void redrawProgress() override;
    void resetInput() override;
    void resetCameras() override;
    bool captureSaveImage(ImageBuffer& image) override;
    int32_t writeEngineState(DataStream& stream) override;
    int32_t readEngineState(DataStream& stream) override;
    void gameLoaded() override;
    void finalizeGame() override;
    bool resetGlobals() override;
    bool showSaveImage(const ImageBuffer& image, int32_t slot) override;

    SceneDataManager sceneData;
    LightDataManager lightData;
    // The light records mesh models embed, read and registered as scene lights.
    ModelLightRecordsOfScene modelLights{lightData};
    SceneContext context;
    // The particle effects and what particle objects use of the engine.
    std::unique_ptr<ParticleDataManager> particleData;
    std::unique_ptr<ParticleHost> particleHost;
    std::unique_ptr<SpriteHost> spriteHost;
    std::unique_ptr<WaypointInstanceHost> waypointHost;
    // The rain maps of the scenes (their device side is in the render environment).
    std::unique_ptr<RainMapDataManager> rainMaps;

    ScriptWorld& world() { return *world_; }

private:
    // What the script class "Game" reaches of the engine (EngineSessionHooks.cpp).
    void attachGameScriptServices();
    void connectParticles();
    void restoreAnimationData();
    // The sky dome and the rain maps in the render environment (EngineEnvironment.cpp).
    void connectEnvironment();
    void disconnectEnvironment();
    bool allocateEnvironment();

    EngineCore& engine_;
    std::unique_ptr<RenderResourceManager> sceneSlot_;
    std::unique_ptr<RenderResourceManager> lightSlot_;
    std::unique_ptr<RenderResourceManager> particleSlot_;
    std::unique_ptr<ScriptWorld> world_;
    std::unique_ptr<SceneTriggers> triggers_;
    std::unique_ptr<EngineCameraContext> cameraContext_;
    std::unique_ptr<EngineWorldCamera> worldCamera_;
    SkyDome* skyDome_ = nullptr;
    std::unique_ptr<SkyPainter> skyPainter_;
    std::unique_ptr<RainPainter> rainPainter_;
    std::unique_ptr<EngineWorldCommands> worldCommands_;
    std::unique_ptr<EngineScreenActions> screenActions_;
};

} // namespace qm
