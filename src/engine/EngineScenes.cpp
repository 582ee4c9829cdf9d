/*
 * Builds the context that scenes work with and makes their cameras, trails, triggers, waypoints,
 * actions, lights and dialogs. The constructor fills the context and the script world; connect()
 * then hands the databases to the renderer and the session and registers the script classes. On a
 * scene change, releaseSceneData() clears sounds and overlays and lets queued script calls run,
 * and restoreSceneData() allocates what the new scene refers to. The destructor withdraws pointers
 * held by the render core, the script host and global state, so those subsystems should still
 * exist when it runs.
 */
#include "engine/EngineScenes.h"
#include "engine/EngineOverlay.h"

#include "animation/AnimationDataManager.h"
#include "animation/AnimationManagers.h"
#include "audio/SoundSystem.h"
#include "camera/SceneCamera.h"
#include "engine/EngineCameraContext.h"
#include "engine/EngineWorldCamera.h"
#include "engine/EngineWorldCommands.h"
#include "engine/GameState.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "engine/EngineCore.h"
#include "game/Dialog.h"
#include "game/GameBinding.h"
#include "game/DialogDataManager.h"
#include "game/KzDialogData.h"
#include "game/ScriptWorld.h"
#include "game/WorldBinding.h"
#include "game/SaveGame.h"
#include "engine/EngineSceneGrid.h"
#include "engine/EngineScreenActions.h"
#include "scene/parts/SceneActionsPart.h"
#include "game/SceneTriggers.h"
#include "game/TriggerBinding.h"
#include "game/TriggersCore.h"
#include "game/WaypointDataManager.h"
#include "game/WaypointSet.h"
#include "engine/EngineTrailHost.h"
#include "pathfind/SceneTrail.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderEnvironment.h"
#include "render/texture/TextureEnvironment.h"
#include "render/texture/TextureRegistry.h"
#include "scene/rain/RainPainter.h"
#include "scene/sky/SkyPainter.h"
#include "render/StillFrameOverlay.h"
#include "resources/manager/ResourceKinds.h"
#include "scene/Light.h"
#include "scene/LightScriptBinding.h"
#include "scene/Scene.h"
#include "scene/rain/RainMapDataManager.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"
#include "script/ScriptVariableDatabases.h"

namespace qm {

namespace {

// The scene and light databases hold no device objects: nothing to forget on a device change.
template <typename Manager>
class DataSlot final : public RenderResourceManager {
public:
    // Holds a reference only, so the manager has to outlive its slot.
    explicit DataSlot(Manager& manager) : manager_(manager) {}
    bool allocateReferenced() override { return manager_.allocateReferenced(); }
    void deallocateAll() override { manager_.deallocateAll(); }
    void releaseUnreferenced() override { manager_.releaseUnreferenced(); }
    void collectGarbage(const FrameTimeStep& step) override { manager_.collectGarbage(step); }
    void clearAllAllocated() override {}
    void releaseAll() override { manager_.releaseAll(); }

private:
    Manager& manager_;
};

} // namespace

// The session, the resource context and the resource database are dereferenced here, so the engine
// must have made them before this object.
EngineScenes::EngineScenes(EngineCore& engine)
    : sceneData(resourceKind(RK_SCENE_DATA), *engine.resources), lightData(resourceKind(RK_LIGHT), *engine.resources),
      engine_(engine), world_(std::make_unique<ScriptWorld>(*engine.session)),
      triggers_(std::make_unique<SceneTriggers>(engine.scriptHost.get(), engine.session.get())),
      cameraContext_(std::make_unique<EngineCameraContext>(engine)),
      worldCamera_(std::make_unique<EngineWorldCamera>(engine)),
      worldCommands_(std::make_unique<EngineWorldCommands>(engine)),
      screenActions_(std::make_unique<EngineScreenActions>(engine))
{
    // The context takes plain pointers from here on and owns none of these objects. Their values
    // are copied once, so a subsystem created or replaced later would not reach the context
    // through them.
    rainMaps = std::make_unique<RainMapDataManager>(*engine.resourceDatabase, *engine.resources);
    context.rainMaps = rainMaps.get();
    context.paths = engine.paths.get();
    world_->setCamera(worldCamera_.get());
    world_->setCommands(worldCommands_.get());
    world_->setScriptHost(engine.scriptHost.get());
    world_->time().setClock(engine.time.get());
    context.skyData = engine.skyData.get();
    context.lightSets = engine.lightSets.get();
    context.session = engine.session.get();
    context.scriptHost = engine.scriptHost.get();
    // The context refers back to this object for making scene parts and members, so this object
    // must stay in place while scenes use the context.
    context.parts = this;
    context.members = this;
    // Unlike the pointers above, these callbacks read the engine at each call, so a changed camera
    // mode, flag or video setting takes effect at once.
    context.cameraMode = [&engine] { return engine.cameraMode; };
    context.cameraCommandsPlaying = [&engine] { return (engine.engineFlags & ENGINE_CAMERA_FORCED) != 0; };
    // Both settings must be on: details 0 with waterReflection 1 still gives false.
    context.waterReflection = [&engine] {
        const auto& video = engine.renderDevice->current();
        return video.details > 0 && video.waterReflection != 0;
    };
    // The script variables and the sound system may be absent when a scene asks, so both callbacks
    // answer null in that case instead of dereferencing them.
    context.scriptGlobals = [&engine]() -> ScriptVariable* {
        return engine.scriptVariables ? engine.scriptVariables->globals.tree() : nullptr;
    };
    context.soundPackages = [&engine]() -> SoundPackages* { return engine.sound ? &engine.sound->packages() : nullptr; };
    context.gridData = [&engine](const Scene& scene) { return sceneGridData(engine, scene); };
}

// EngineCore::destroyMembers() resets the scenes before the renderer, the session and the script
// host, so what is withdrawn here is withdrawn from live objects.
EngineScenes::~EngineScenes()
{
    disconnectEnvironment();
    if (engine_.renderCore) {
        // The callback set in connect() goes first, so that no later texture sweep reports through
        // it.
        engine_.renderCore->textures().environment().progress = nullptr;
        engine_.renderCore->setResourceManager(RenderResourceSlot::Particle, nullptr);
        engine_.renderCore->setResourceManager(RenderResourceSlot::Sprite, nullptr);
    }
    // The global host is cleared only if it is still this object's own; one that has been set by
    // somebody else stays. The triggers below follow the same rule.
    if (KzPose_Instance::instanceHost() == waypointHost.get())
        KzPose_Instance::setInstanceHost(nullptr);
    KzSceneDataInstance::setLightManager(nullptr);
    if (SceneTriggers::instance() == triggers_.get())
        SceneTriggers::setInstance(nullptr);
    if (engine_.scriptHost && engine_.scriptHost->apiObjects().triggers == triggers_.get())
        engine_.scriptHost->apiObjects().triggers = nullptr;
}

// Runs after the constructor, once the render core, the session and the script host exist, as it
// dereferences all three. The context must be complete by then because the session receives it
// here.
void EngineScenes::connect()
{
    KzSceneDataInstance::setLightManager(&lightData);
    // The slots are kept as members because the render core is given only plain pointers to them.
    sceneSlot_ = std::make_unique<DataSlot<SceneDataManager>>(sceneData);
    lightSlot_ = std::make_unique<DataSlot<LightDataManager>>(lightData);
    engine_.renderCore->setResourceManager(RenderResourceSlot::Scene, sceneSlot_.get());
    engine_.renderCore->setResourceManager(RenderResourceSlot::Light, lightSlot_.get());
    engine_.session->attachScenes(sceneData, context, *this);
    engine_.session->attachScriptHost(*engine_.scriptHost);
    engine_.session->attachPaths(*engine_.paths);
    // The texture sweeps report the stages 0 and 14 of the loading progress.
    engine_.renderCore->textures().environment().progress = [&e = engine_](int32_t stage, float fraction) {
        // The session is looked up at each report, so a sweep that runs without one is simply not
        // reported.
        if (e.session)
            e.session->updateProgress(stage, fraction);
    };
    attachGameScriptServices();
    connectEnvironment();
    SaveGame& session = *engine_.session;
    // The registered function captures a reference to the session itself, not to the local name,
    // so it remains usable after connect() returns.
    engine_.scriptHost->registrations().set(ScriptRegistrations::kGame,
                                            [&session](lua_State* L) { registerGameClass(L, session); });
    ScriptWorld& world = *world_;
    engine_.scriptHost->registrations().set(ScriptRegistrations::kWorldAndTime,
                                            [&world](lua_State* L) { registerWorldClass(L, world); });
    screenActions_->connect(world);
    engine_.scriptHost->registrations().set(ScriptRegistrations::kLight, registerLightScriptClass);
    SceneTriggers& triggers = *triggers_;
    // The triggers are published in two places, the global instance and the script host's API
    // objects; the destructor has to clear both.
    SceneTriggers::setInstance(&triggers);
    engine_.scriptHost->apiObjects().triggers = &triggers;
    engine_.scriptHost->registrations().set(ScriptRegistrations::kTrigger,
                                            [&triggers](lua_State* L) { registerTriggerClass(L, triggers); });
    connectParticles();
}

std::unique_ptr<SceneCameraPart> EngineScenes::createCamera(Scene& scene, const char* name)
{
    return std::make_unique<SceneCamera>(scene, name, cameraContext_.get());
}

std::unique_ptr<SceneTrailPart> EngineScenes::createTrail(Scene& scene)
{
    // Each trail gets a host of its own, bound to this scene, and owns it.
    return std::make_unique<SceneTrail>(std::make_unique<EngineTrailHost>(engine_, scene));
}

std::unique_ptr<SceneTriggersPart> EngineScenes::createTriggers(Scene& scene)
{
    return std::make_unique<TriggersCore>(scene);
}

std::unique_ptr<SceneWaypointsPart> EngineScenes::createWaypoints(Scene& scene)
{
    // The waypoint data is looked up by the scene's name, so the scene must have its name before
    // this part is made.
    return std::make_unique<WaypointSet>(scene, engine_.waypoints->findOrCreate(scene.name()));
}

std::unique_ptr<SceneActionsPart> EngineScenes::createActions(Scene& scene)
{
    return screenActions_->createInstance(scene);
}

GameObject* EngineScenes::createLight(Scene& scene, const char* dataName, const char* name)
{
    // A null data name becomes an empty one for the lookup, while the object's own name is passed
    // on as it came. createDialog() treats its data name and label the same way.
    return Light::createInScene(false, lightData.findOrCreate(dataName ? dataName : ""), scene, name);
}

bool EngineScenes::splitDialogName(const char* name, std::string& dataName, std::string& label)
{
    return splitDialogLabelName(name, dataName, label);
}

GameObject* EngineScenes::createDialog(Scene& scene, const char* dataName, const char* label)
{
    return KzDialogData::createDialog(engine_.dialogData->findOrCreate(dataName ? dataName : ""), scene, label);
}

// Inside a queued call the dispatch running it goes on with the calls after it once it
// returns: a load or restore it asked for must not run them, and the loads among them, inside
// itself. They run after it, in the order queued.
void EngineScenes::runQueuedEvents()
{
    if (!(engine_.session->flags & SaveGame::kInQueuedCall))
        engine_.scriptHost->dispatch();
}

void EngineScenes::setSoundScene(Scene* scene)
{
    // Null is allowed and detaches the sound system from its scene, as releaseSceneData() does.
    engine_.sound->setScene(scene);
}

void EngineScenes::setScriptsDisabled(bool disabled)
{
    engine_.scriptHost->setScriptsDisabled(disabled);
}

// What the old scene left on screen and in the sound system goes before the next one loads.
void EngineScenes::releaseSceneData()
{
    EngineCore& e = engine_;
    // The scene is detached before the global sounds are deleted, the same order in which
    // EngineCore::readState() does it.
    e.sound->setScene(nullptr);
    e.sound->deleteGlobalSounds();
    deleteConsoleLines(e);
    if (e.renderCore) {
        e.renderCore->removePostEffects(true, true);
        e.renderCore->clearStillFrameSlots();
        e.renderCore->overlay().clear();
        e.renderCore->environment().resetDevice();
    }
    // Queued script calls run once the old sounds and overlays are gone. If this release was
    // itself asked for by a queued call, they wait until that call returns.
    runQueuedEvents();
    if (e.renderCore)
        e.renderCore->resetBatchAndAllocationFlags();
    e.log->flush(false);
}

// Only a failure of the environment stops the restore. Failed render data or sounds are logged and
// the work goes on, so true doesn't mean that everything was loaded.
bool EngineScenes::restoreSceneData()
{
    if (!allocateEnvironment())
        return Log::error(" Can't restore render misc game objects");
    // Data that nothing refers to is freed before the new allocation, so that the old and the new
    // scene's data needn't be held together.
    engine_.renderCore->releaseUnreferenced();
    if (!engine_.renderCore->allocateAll(1))
        Log::error("Fail to allocate render data");
    restoreAnimationData();
    // The scene's materials attached their textures while nothing was allocated.
    engine_.renderCore->allocateReferencedTextures();
    if (Scene* scene = engine_.currentScene()) {
        // The clocks' time with no step: a restore plays a sound again without moving its fade.
        FrameTimeStep step;
        // The step of 0.0 is given explicitly, so the time spent loading isn't counted as a
        // frame's step.
        step.capture(*engine_.time, 0.0);
        if (!scene->restoreSounds(step))
            Log::error("Fail to restore scene sounds");
    }
    return true;
}

// The animations the scene's models play are loaded; the ones nothing plays are freed.
void EngineScenes::restoreAnimationData()
{
    // Animations are optional here: without their managers the restore continues with the
    // textures.
    if (!engine_.animation)
        return;
    // Works on references, so the scene's models must already hold their animations; one without a
    // reference at this point is not loaded and is freed by the next call.
    engine_.animation->animations().allocateReferenced();
    engine_.animation->animations().releaseUnreferenced();
}

} // namespace qm
