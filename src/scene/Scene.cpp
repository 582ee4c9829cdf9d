/*
 * Builds a scene from its resource record, brings it up and checks at the end that it was taken
 * down. create() settles whether the scene has data or is a debug scene and finds its sky, the
 * constructor makes the parts, and initialize() then adds physics, light sets, a camera and the
 * members listed in the data. Physics objects are kept as handles and resolved again at each use.
 * release() has to run before the destructor, which mostly just logs what is still held.
 */
#include "scene/Scene.h"

#include "core/log/Log.h"
#include "core/session/LoadingSession.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "scene/SkyDataManager.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/parts/SceneActionsPart.h"
#include "scene/parts/SceneCameraPart.h"
#include "scene/parts/ScenePartFactory.h"
#include "scene/parts/SceneTrailPart.h"
#include "scene/parts/SceneTriggersPart.h"
#include "scene/parts/SceneWaypointsPart.h"
#include "scene/rain/RainMap.h"
#include "scene/sky/Sky.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

namespace {

// Indexed by sound channel, so the order must follow the channel numbers and the length that of
// sounds_.
constexpr const char* kChannelNames[4] = {"effect", "voice", "ambient", "music"};

std::unique_ptr<KzPose> aimObject(const char* name)
{
    std::unique_ptr<KzPose> pose = KzPose::create(KzPose::TYPE_POINT);
    if (pose)
        pose->name = name;
    return pose;
}

} // namespace

Scene::Scene(std::string_view name, ScriptHost* host, SceneContext* context)
    : GameObject(name), context_(context), timers_(host), shadows_(std::string(name))
{
}

// The factory receives a scene still under construction: its members are initialised, but the
// parts appear one by one, so waypoints_ and actions_ are still null while the triggers and the
// trail are made.
Scene::Scene(Record& record, std::unique_ptr<Sky> sky, SceneContext& context)
    : GameObject(record.name()), context_(&context), record_(&record), timers_(context.scriptHost),
      shadows_(record.name()), sky_(std::move(sky)), aimPoint_(aimObject("aimPoint")), aimDirection_(aimObject("aimDirection"))
{
    // create() sets this flag on the entry before it constructs the scene, which is how a missing
    // data file turns into debug_.
    debug_ = record.entry().has(ResourceEntryBase::ACCEPTED_UNAVAILABLE);
    if (context.parts) {
        triggers_ = context.parts->createTriggers(*this);
        trail_ = context.parts->createTrail(*this);
        waypoints_ = context.parts->createWaypoints(*this);
        actions_ = context.parts->createActions(*this);
    }
}

Scene::~Scene()
{
    for (size_t channel = 0; channel < sounds_.size(); ++channel)
        if (!sounds_[channel].empty())
            Log::systemError(" Scene [%s] required call release() before destructor (sound->%s)", name(),
                             kChannelNames[channel]);
    const std::pair<const SceneMemberList*, const char*> lists[] = {
        {&models_, "models"}, {&particles_, "particles"}, {&lights_, "lights"}};
    for (const auto& [list, what] : lists)
        if (!list->empty())
            Log::systemError(" Scene [%s] required call release() before destructor (%s)", name(), what);
    if (physicsSceneHandle_ != 0)
        Log::systemError(" Scene [%s] required call release() before destructor (Physics)", name());
    if (timers_.count() > 0)
        Log::systemError(" Scene [%s] required call release() before destructor (timers)", name());
    // Unlike the leftovers above, which are only logged, pushed waypoint and action data is popped
    // here, while the parts and the rest of the scene still exist.
    if (waypoints_ && waypoints_->pushed()) {
        Log::error("Found unreleased waypoint data [%s]", name());
        waypoints_->pop();
    }
    if (actions_ && actions_->pushed()) {
        Log::error("Found unreleased scene action data [%s]", name());
        actions_->pop();
    }
}

// The caller owns the returned scene and still has to call initialize(). Without sky data in the
// context there is no scene at all, not even a debug one.
Scene* Scene::create(Record& record, SceneContext& context)
{
    if (!context.skyData)
        return nullptr;
    ResourceEntry<KzSceneDataInstance>& entry = record.entry();
    std::unique_ptr<Sky> sky;
    if (entry.has(ResourceEntryBase::UNAVAILABLE)) {
        Log::systemInfo("Can't find resource for scene [%s]. Create debug scene", record.name());
        entry.setFlags(ResourceEntryBase::ACCEPTED_UNAVAILABLE);
        // The sky settings are not checked on this path, so a debug scene comes up even when they
        // cannot be read.
        sky = std::make_unique<Sky>(context.skyData->findOrCreate(record.name()));
    } else {
        auto& skyRecord = context.skyData->findOrCreate(record.name());
        // A sky that cannot be read is refused as a missing one is.
        ResourceEntry<KzSkyDataInstance>& settings = skyRecord.entry();
        // The header is loaded only if nobody has tried yet; the outcome is read from the entry's
        // flags below, not from the call's result.
        if (!settings.has(ResourceEntryBase::HEADER_LOADED) && !settings.has(ResourceEntryBase::UNAVAILABLE))
            settings.loadHeader(nullptr);
        if (settings.has(ResourceEntryBase::UNAVAILABLE)) {
            skyRecord.entry().error("KzSky [%s] resource is invalid", skyRecord.name());
            Log::error("Required sky settings sky for scene [%s]", record.name());
            return nullptr;
        }
        sky = std::make_unique<Sky>(skyRecord);
    }
    return new Scene(record, std::move(sky), context);
}

// Loads the header on first use. Null means no record, a resource known to be unavailable, which
// is not tried again, or a failed load, so callers check the result.
KzSceneDataInstance* Scene::data() const
{
    if (!record_)
        return nullptr;
    ResourceEntry<KzSceneDataInstance>& entry = record_->entry();
    if (!entry.has(ResourceEntryBase::HEADER_LOADED)
        && (entry.has(ResourceEntryBase::UNAVAILABLE) || !entry.loadHeader(nullptr)))
        return nullptr;
    return entry.data();
}

// The steps build on each other, and a failing one returns at once without undoing those before
// it. The physics scene handle, for one, stays set, and the destructor complains about it unless
// release() has run.
bool Scene::initialize(const Pose& pose)
{
    pose_ = pose;
    auto* physics = new PhysicsScene(*this);
    physicsSceneHandle_ = makeObjectHandle(physics);
    // The SDK scene, where the engine runs physics.
    if (PhysicsSystem::current() && !physics->createNxScene(true, false))
        return Log::error(" Cannot initialize physics scene [%s]", name());
    if (!lightSets_.initialize())
        return Log::error("Can't initialize scene [%s]: light sets not initialized", name());
    if (KzSceneDataInstance* scene = debug_ ? nullptr : data())
        visibility_.copyFrom(scene->visibility);
    if (context_ && context_->parts) {
        cameras_.push_back(context_->parts->createCamera(*this, "default"));
        // An index, not a pointer: the first camera gives 1 - 1 = 0. If the factory returned null,
        // the slot stays empty and activeCamera() answers null.
        activeCamera_ = int32_t(cameras_.size()) - 1;
        if (!cameras_.back() || !cameras_.back()->reset(-1.0f))
            return Log::error("Can't initialize default camera");
    }
    markLightSetsChanged();
    lightingChanged();
    // A scene without data skips this and still succeeds; with data, a single member that fails
    // makes the whole initialization fail.
    if (!debug_ && data() && !createMembersFromData())
        return false;
    // Looked up again through the handle, since the members have been created in the meantime and
    // the object must still resolve.
    PhysicsScene* physicsScene = this->physicsScene();
    if (!physicsScene)
        return Log::error("Cannot find physics model for game scene [%s]", name());
    // The scene's own static collision model, named after it; the scene goes on without one.
    if (PhysicsSystem::current()) {
        PhysicsModel* collisions = physicsScene->createPhysicsModel(name());
        physicsModelHandle_ = collisions ? makeObjectHandle(collisions) : 0;
        if (!collisions)
            Log::error(" Cannot create scene [%s] physics model collisions.", name());
    }
    // Repeated because the members made since the first round did not exist then.
    markLightSetsChanged();
    lightingChanged();
    return true;
}

// Needs data() to be non-null, which initialize() checks before the call. A failure is remembered
// but does not stop the loops, so the log shows the result for lights, objects and sprites alike.
bool Scene::createMembersFromData()
{
    KzSceneDataInstance* scene = data();
    const bool lightsMade = createLightsFromData();
    Log::resourceInfo("Scene lights %s", lightsMade ? "created" : "failed");
    bool objectsMade = true;
    const size_t count = scene->objects.size();
    for (size_t i = 0; i < count; ++i) {
        // The call stands left of the && so that it runs even after an earlier object failed;
        // swapped, the first failure would skip all the later ones.
        objectsMade = createModelFromRecord(i, false) && objectsMade;
        // Objects fill the first quarter of the scene's progress: with 8 of them the reports run
        // from 0 to 7 / 8 * 0.25 = 0.21875. An empty list never reaches the division.
        progress(float(i) / float(count) * 0.25f);
    }
    Log::resourceInfo("Scene objects %s", objectsMade ? "created" : "failed");
    bool spritesMade = true;
    for (size_t i = 0; i < scene->sprites.size(); ++i)
        spritesMade = createSpriteFromRecord(i, false) && spritesMade;
    Log::resourceInfo("Scene sprites %s", spritesMade ? "created" : "failed");
    if (waypoints_)
        waypoints_->initialize();
    return lightsMade && objectsMade && spritesMade;
}

void Scene::progressTick() const
{
    if (context_ && context_->session)
        context_->session->updateProgress(kProgressRedraw, 0.0f);
}

void Scene::progress(float fraction) const
{
    if (context_ && context_->session)
        context_->session->updateProgress(kProgressScene, fraction);
}

PhysicsScene* Scene::physicsScene() const
{
    GameObject* object = resolveObjectHandle(physicsSceneHandle_);
    // The kind check guards the cast: a handle that resolves to another kind of object gives null.
    return object && object->kind() == GO_PHYSICS_SCENE ? static_cast<PhysicsScene*>(object) : nullptr;
}

SceneCameraPart* Scene::activeCamera() const
{
    // The sign is tested before the cast, as the initial -1 would otherwise become a huge index.
    return activeCamera_ >= 0 && size_t(activeCamera_) < cameras_.size() ? cameras_[size_t(activeCamera_)].get()
                                                                           : nullptr;
}

const char* Scene::shownScreen() const
{
    if (!context_ || !actions_ || !context_->cameraMode)
        return nullptr;
    // This callback is optional, and without it no commands count as playing; cameraMode is
    // required above, since the mode cannot be told without it.
    const bool commands = context_->cameraCommandsPlaying && context_->cameraCommandsPlaying();
    return !commands && context_->cameraMode() == kCameraMode2d ? actions_->currentScreen() : nullptr;
}

} // namespace qm
