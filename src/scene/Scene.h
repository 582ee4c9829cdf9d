#pragma once

#include "audio/SoundScene.h"
#include "core/math/Pose.h"
#include "objects/GameObject.h"
#include "render/RenderListScene.h"
#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"
#include "scene/SceneContext.h"
#include "scene/light/SceneLightSets.h"
#include "scene/members/SceneMemberList.h"
#include "scene/pvs/ScenePvs.h"
#include "scene/shadow/SceneShadows.h"
#include "script/TimerCore.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm {

class SceneDialogPart;

class Intersection;
class KzPose;
class KzSceneDataInstance;
class PhysicsScene;
class SceneActionsPart;
class SceneCameraPart;
class SceneTrailPart;
class SceneTriggersPart;
class SceneWaypointsPart;
class Sky;
class RainMap;
struct RainGenerationPaths;
class SoundPackages;
struct LightSet;
class ModelProperty;

// The game object of one loaded location: owns its members by handle (models, sprites,
// lights, particles, four channels of sounds, dialogs, grids), its cameras, timers, light
// sets, sky, aim objects and the parts that the subsystems above it build.
class Scene : public GameObject, public SoundScene, public RenderListScene, public ResourceUser {
public:
    // Flag bits; their values are saved.
    static constexpr uint32_t kReapplyLightSets = 1u << 21;
    static constexpr uint32_t kReloadLightSets = 1u << 22;
    static constexpr uint32_t kPushed = 1u << 23;
    static constexpr uint32_t kReloadGrid = 1u << 24;
    static constexpr uint32_t kUpdateAll = 1u << 30;
    static constexpr uint32_t kLightSetBits = kReapplyLightSets | kReloadLightSets;
    static constexpr int32_t kCameraModeStillframe = 6;
    static constexpr int32_t kCameraMode2d = 9;
    static constexpr int32_t kProgressRedraw = 16;
    static constexpr int32_t kProgressScene = 1;

    using Record = ResourceRecord<KzSceneDataInstance>;

    // A bare scene: timers and sounds only (no data, sky or parts); a context gives it the
    // engine's services all the same.
    explicit Scene(std::string_view name, ScriptHost* host = nullptr, SceneContext* context = nullptr);
    Scene(Record& record, std::unique_ptr<Sky> sky, SceneContext& context);
    ~Scene() override;

    // The factory: null when the sky settings of the scene's name are missing. A missing
    // scene data file gives a debug scene.
    static Scene* create(Record& record, SceneContext& context);
    bool initialize(const Pose& pose);

    GameObjectKind kind() const override { return GO_SCENE; }
    const char* displayName() const override { return name(); }
    const char* resourceUserName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override;
    bool pop() override { return pop(0); }
    bool pop(uint32_t flag);
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool subStepUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool subStepLateUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool frameUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool lightingChanged() override;
    void release() override;
    void retire() override
    {
        timers_.releaseScriptHandle();
        GameObject::retire();
    }
    void renderSky(bool fixedFunction) override;
    // Shadows (SceneShadowRender.cpp): the shadow texture of the frame with its blur, the casters
    // drawn into it (the engine's shadow target calls this) and the receivers of a light pass.
    void renderShadowsAndBloom() override { renderShadowTexture(); }
    bool renderShadowTexture();
    void renderShadowCasters();
    void renderShadowsForCurrentLight() override;
    // The blur radius of the shadow texture: the shadow softness of the light set of the main
    // character, else of the first caster with records; the configured one without either.
    float shadowBlurRadius(float configured) const;

    // Once per frame after the global timers; a game delta of 0 while not simulating.
    void updateTimers(const FrameTimeStep& step);
    bool simulating() const;

    // Members (the lists keep handles; removal moves the last handle into the place).
    GameObject* createModel(const char* dataName, const char* name, const Pose& pose,
                            const ModelProperty* property, uint32_t flag);
    bool createModelFromRecord(size_t record, bool refresh);
    bool deleteModel(GameObject* model);
    GameObject* findModel(const char* name, int32_t* position = nullptr) const;
    GameObject* createSprite(const char* sourceName, const char* name, const Pose& pose);
    bool createSpriteFromRecord(size_t record, bool refresh);
    bool deleteSprite(GameObject* sprite);
    GameObject* findSprite(const char* name, int32_t* position = nullptr) const;
    GameObject* createParticle(const char* name, const char* dataName, const Vector3& size, const Pose& pose);
    bool deleteParticle(GameObject* particle);
    GameObject* findParticle(const char* name, int32_t* position = nullptr) const;
    GameObject* addLight(const char* name, const char* dataName, bool noPush);
    bool deleteLight(GameObject* light);
    GameObject* findLight(const char* name) const;
    bool createLightsFromData();
    // Pushed, ready lights of the light set whose filter volume meets the volume; at most 7.
    bool collectLightsForObject(std::vector<uint32_t>& out, const Intersection& volume, const LightSet* set) const;
    // The same for each volume into its own list, with one walk of the lights for them all.
    void collectLightsForObjects(std::span<std::vector<uint32_t>* const> outs,
                                 std::span<const Intersection* const> volumes, const LightSet* set) const;
    GameObject* createDialog(const char* name, bool main);
    bool deleteDialog(const char* name);
    GameObject* findDialog(const char* name) const;
    // The main dialog's alias lookup, look target and play state (SceneMainDialog.cpp);
    // 0 or false without a main dialog.
    int32_t resolveMainDialogAlias(const char* name) const;
    bool mainDialogAimTransform(int32_t objectId, Pose& out) const;
    bool isMainDialogPlaying() const;
    SceneDialogPart* mainDialogPart() const;
    GameObject* createGrid(const char* name);
    bool deleteGrid(GameObject* grid);
    GameObject* findGrid(const char* name, int32_t* position = nullptr) const;
    GameObject* findTrigger(const char* name) const;
    // A model, light, particle or sprite of that name.
    GameObject* findObject(const char* name) const;

    // Sounds, under the sound lock. Creation pushes the sound; deletion is refused while
    // the sound runs one of its own handlers.
    Sound* createSound(SoundPackages& packages, int32_t channel, const char* name, const char* soundName,
                       uint32_t flags);
    // A sound made for a save game joins the scene's list and its source's instances.
    bool adoptSound(Sound* sound, int32_t channel);
    bool deleteSound(int32_t channel, const char* name);
    std::vector<Sound*> sounds(int32_t channel) const;
    bool restoreSounds(const FrameTimeStep& step);
    bool refreshPlayingSounds(bool skip) override;
    Sound* findSound(const char* name, int32_t channel) override;
    // Waypoint queries (SceneWaypointQueries.cpp). This one: any kind, for the sounds.
    bool findWaypoint(const char* name, Vector3& position) override;
    // "aimPoint" and "aimDirection" name the aim objects; else a point waypoint of that name,
    // else a model waypoint (its miss reported as asked).
    const KzPose* findWaypoint(const char* name, bool report) const;
    // Kind 0 (point) answers the aim objects before the waypoint data.
    const KzPose* findWaypointOfKind(uint32_t kind, const char* name, bool report) const;
    bool findWaypointOfKind(uint32_t kind, const char* name, Pose& pose, Vector3& extents) const;
    // The aim object named like the prefix, else the nearest point or model waypoint whose
    // name begins with it.
    const KzPose* findNearestWaypoint(const char* prefix, const Vector3& position) const;

    // Light sets.
    bool setDefaultLightSet(const char* name, int32_t mode);
    bool setAreaLightSet(int32_t mode, const char* waypoint, const char* name);
    bool setCameraLightSet(int32_t mode, const char* name, const char* camera);
    LightSet* applyLightSetToObject(const Intersection& volume, int32_t mode) const;
    void markLightSetsChanged() { flags_ |= kLightSetBits; }
    // Stores the light mode in the sky, moves the areas and applies the change.
    bool setLightMode(int32_t mode);
    int32_t lightMode() const;
    SceneLightSets& lightSets() { return lightSets_; }
    LightSetLibrary* lightSetLibrary() const { return context_ ? context_->lightSets : nullptr; }
    // Pops the shown sprites (camera mode 9 to 6), and pushes back those it popped.
    bool setSpritesPushed(bool pushed);
    // The screen the 2d camera shows when no camera commands play; null otherwise.
    const char* shownScreen() const;

    // The aim objects (SceneAimObjects.cpp): "aimPoint" on the first hit of the ray within the
    // aim range, turned from the main character; "aimDirection" turned towards the target.
    bool catchAim(const Vector3& origin, const Vector3& direction);
    bool alignAim(const Vector3& target);
    const KzPose* aimPoint() const { return aimPoint_.get(); }
    const KzPose* aimDirection() const { return aimDirection_.get(); }

    // Rain: the rain map named like the scene, made on first show and destroyed when hidden.
    bool createRainMap();
    bool showRain(bool show);
    bool setRainVisible(bool show) { return showRain(show); }
    bool generateRainMap();
    // The box around the scene's models (kind model only); (10000, ...) to (-10000, ...) when none.
    void modelBounds(Vector3& min, Vector3& max) const;
    RainMap* rainMap() const { return rain_.get(); }
    bool hasRainMap() const override { return rain_ != nullptr; }
    int32_t renderRainPass(int32_t level, int32_t pass) override;

    // The walk grid's obstacles (SceneGridObstacles.cpp), every `grid_update_period` seconds of
    // game time: the cells physics bodies cover get their blocked bit, the cells freed lose it.
    void updateGridObstacles(double gameTime);
    const std::vector<uint32_t>& blockedCells() const { return blockedCells_; }

    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    const Pose& pose() const { return pose_; }
    Sky* sky() const { return sky_.get(); }
    SceneActionsPart* actions() const { return actions_.get(); }
    SceneWaypointsPart* waypoints() const { return waypoints_.get(); }
    SceneTrailPart* trail() const { return trail_.get(); }
    SceneTriggersPart* triggers() const { return triggers_.get(); }
    Record* record() const { return record_; }
    KzSceneDataInstance* data() const;
    bool isDebugScene() const { return debug_; }
    TimerCore& timers() { return timers_; }
    PhysicsScene* physicsScene() const;
    void setPhysicsSceneHandle(uint32_t handle) { physicsSceneHandle_ = handle; }
    uint32_t physicsSceneHandle() const { return physicsSceneHandle_; }
    uint32_t mainCharacter() const { return mainCharacter_; }
    void setMainCharacter(uint32_t handle) { mainCharacter_ = handle; }
    int32_t activeCameraIndex() const { return activeCamera_; }
    SceneCameraPart* activeCamera() const;
    size_t cameraCount() const { return cameras_.size(); }
    ScenePvs& visibility() { return visibility_; }
    SceneShadows& shadows() { return shadows_; }
    // One sub-step of the shadow registry over this scene's models and active camera.
    void updateShadows(double delta);
    // A pushed model's shadow registrations as its flags ask; one already registered (as
    // after a load) keeps its records. Pop drops both.
    void registerShadowModel(uint32_t model, bool caster, bool receiver);
    void unregisterShadowModel(uint32_t model);
    // Ambient sounds (SceneAmbientSounds.cpp), first thing of the late sub-step: the zone of
    // the active camera among the "sound:" volumes, then the zone's and the shown sprite
    // elements' sounds faded in and the others faded out.
    void updateAmbientZone();
    void updateAmbientSounds();
    const std::string& ambientZone() const { return ambientZone_; }
    void setAmbientZone(std::string_view zone) { ambientZone_ = zone; }
    SceneMemberList& models() { return models_; }
    SceneMemberList& sprites() { return sprites_; }
    SceneMemberList& lights() { return lights_; }
    SceneMemberList& particles() { return particles_; }
    SceneMemberList& dialogs() { return dialogs_; }
    SceneMemberList& grids() { return grids_; }
    SceneMemberList& soundList(int32_t channel) { return sounds_[size_t(channel)]; }
    uint32_t mainDialog() const { return mainDialog_; }

private:
    friend class SceneStateIo;

    void progressTick() const;
    RainGenerationPaths rainGenerationPaths() const;
    void progress(float fraction) const;
    bool createMembersFromData();
    bool pushMembers();
    bool pushLights();
    bool pushModels();
    bool pushSprites();
    bool pushParticles();
    bool pushDialogs();
    bool pushSounds();
    bool popMembers(uint32_t flag);
    bool popSounds();
    void releaseMembers();
    void releaseSounds();
    bool updatePass(UpdatePhase phase, const FrameTimeStep& step);
    bool updateList(SceneMemberList& list, bool linked, UpdatePhase phase, const FrameTimeStep& step);
    void advanceAllSchedules();
    void deleteDoneSounds();
    bool deleteSoundAt(int32_t channel, size_t index);
    bool removeMember(SceneMemberList& list, GameObject* object, bool popIt);
    void takeDefaultLightSet(GameObject& model);
    // The camera mode is this one and no camera commands play.
    bool ambientCameraMode(int32_t mode) const;

    SceneContext* context_ = nullptr;
    Record* record_ = nullptr;
    bool debug_ = false;
    uint32_t flags_ = 0;
    SceneLightSets lightSets_{*this};
    uint32_t physicsSceneHandle_ = 0;
    uint32_t physicsModelHandle_ = 0;
    Pose pose_;
    int32_t activeCamera_ = -1;
    uint32_t mainCharacter_ = 0;
    std::vector<std::unique_ptr<SceneCameraPart>> cameras_;
    TimerCore timers_;
    std::unique_ptr<SceneTriggersPart> triggers_;
    ScenePvs visibility_;
    SceneShadows shadows_;
    std::unique_ptr<SceneTrailPart> trail_;
    std::unique_ptr<Sky> sky_;
    std::unique_ptr<RainMap> rain_;
    std::unique_ptr<KzPose> aimPoint_;
    std::unique_ptr<KzPose> aimDirection_;
    std::unique_ptr<SceneWaypointsPart> waypoints_;
    std::unique_ptr<SceneActionsPart> actions_;
    std::string ambientZone_;
    bool spritesTakenDown_ = false;
    SceneMemberList grids_{1u << GO_GRID};
    double lastGridUpdate_ = -1.0;
    std::vector<uint32_t> blockedCells_;
    SceneMemberList models_{(1u << GO_MODEL) | (1u << GO_PHYSICS_MODEL)};
    SceneMemberList sprites_{1u << GO_SPRITE};
    SceneMemberList lights_{1u << GO_LIGHT};
    SceneMemberList particles_{1u << GO_PARTICLE};
    std::array<SceneMemberList, 4> sounds_{SceneMemberList{1u << GO_SOUND}, SceneMemberList{1u << GO_SOUND},
                                           SceneMemberList{1u << GO_SOUND}, SceneMemberList{1u << GO_SOUND}};
    SceneMemberList dialogs_{1u << GO_DIALOG};
    uint32_t mainDialog_ = 0;
};

} // namespace qm
