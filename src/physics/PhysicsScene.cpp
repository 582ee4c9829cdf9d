/*
 * Runs the life of one SDK scene together with the members that live in it. createNxScene or
 * attachRestoredScene supplies the scene, push and pop register it and its members with the
 * system, and releaseScene takes it down once the member lists are empty. Each sub-step goes
 * through simulate, which banks game time and starts whole fixed steps, and fetchResults, which
 * waits for them; the SIMULATING flag links the two. Models and triggers are held as object
 * handles, so each use resolves them again and has to cope with one that no longer resolves.
 */
#include "physics/PhysicsScene.h"

#include "core/log/Log.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsContactReportsController.h"
#include "physics/PhysicsFilterGlobals.h"
#include "physics/PhysicsGroups.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsReportsTrigger.h"
#include "physics/PhysicsSystem.h"
#include "physics/PhysicsTrigger.h"
#include "platform/physics/ControllerManager.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace qm {

namespace {

// The limit is stored as a cosine: cos(85 degrees) is about 0.087, so a steeper limit means a
// smaller slopeLimit_.
constexpr double kSteepestSlope = 1.4835298527032137; // 85 degrees
constexpr uint32_t kSceneFlags = 0x44;
constexpr uint32_t kMultithreadedFlags = 0x08;

phys::SceneDesc sceneDescriptor(PhysicsSystem& system, bool software, uint32_t userData)
{
    phys::SceneDesc desc;
    desc.gravity = {0.0f, -9.81f, 0.0f};
    desc.maxTimestep = PhysicsScene::kStep;
    desc.maxIter = 32;
    desc.timeStepMethod = phys::TimeStepMethod::Fixed;
    desc.simType = software ? phys::SimulationType::Software : phys::SimulationType::Hardware;
    desc.flags = kSceneFlags;
    desc.userData = userData;
    desc.triggerReport = &system.triggerReport();
    desc.contactReport = &system.contactReport();
    return desc;
}

} // namespace

PhysicsScene::PhysicsScene(std::string_view name, PhysicsSystem* system)
    : GameObject(name), controllers_(std::make_unique<phys::ControllerManager>()),
      slopeLimit_(float(std::cos(kSteepestSlope))), system_(system ? system : PhysicsSystem::current())
{
}

// The game scene is kept as a handle, not a pointer, so gameScene() looks it up on each call and
// may return null.
PhysicsScene::PhysicsScene(const GameObject& gameScene, PhysicsSystem* system)
    : PhysicsScene(gameScene.name(), system)
{
    gameScene_ = makeObjectHandle(&gameScene);
}

// Only reports what is left over; it does not release the SDK scene or the members. releaseScene
// has to have succeeded before the object is destroyed.
PhysicsScene::~PhysicsScene()
{
    if (nxScene_)
        Log::error(" Physics NxScene not deleted: Can't delete physics scene");
    if (!models_.empty())
        Log::error(" Not all physics models scene references deleted: Can't delete physics scene");
    if (!triggers_.empty())
        Log::error(" Not all physics triggers scene references deleted: Can't delete physics scene");
    if (controllers_->controllerCount() != 0)
        Log::error(" Not all character controllers removed from physics scene: Can't delete physics scene");
    if (!surfaces_.empty())
        Log::error(" Not all physics surfaces removed from physics scene: Can't delete physics scene");
}

GameObject* PhysicsScene::gameScene() const
{
    return gameScene_ ? resolveObjectHandle(gameScene_) : nullptr;
}

const char* PhysicsScene::displayName() const
{
    const GameObject* scene = gameScene();
    return scene ? scene->name() : "Unlinked physics scene";
}

int32_t PhysicsScene::parentSceneId() const
{
    return gameScene() ? objectHandleId(gameScene_) : 0;
}

void PhysicsScene::setPushed(bool pushed)
{
    flags_ = pushed ? flags_ | PUSHED : flags_ & ~PUSHED;
}

// An existing SDK scene is released first, which fails while any model or trigger is still listed,
// so a scene with members cannot be rebuilt. Every failure is logged and returns false.
bool PhysicsScene::createNxScene(bool software, bool multithreaded)
{
    if (nxScene_ && !releaseScene())
        return Log::error("Fail release physics scene before initialization");
    if (!system_)
        return Log::error(" Can't create physics scene [%s]: Physics SDK ERROR", displayName());
    phys::SceneDesc desc = sceneDescriptor(*system_, software, uint32_t(id()));
    if (multithreaded) {
        Log::info("Start physics scene [%s] multithreaded", displayName());
        desc.flags = kMultithreadedFlags;
    }
    if (!desc.isValid())
        return Log::error(" Invalid descriptor of physics scene [%s]: Scene initialization failed", displayName());
    phys::Sdk* sdk = system_->getSdk();
    nxScene_ = sdk ? sdk->createScene(desc) : nullptr;
    if (!nxScene_)
        return Log::error(" Can't create physics scene [%s]: Physics SDK ERROR", displayName());
    return setupCollisionGroups();
}

bool PhysicsScene::setupCollisionGroups()
{
    if (!nxScene_)
        return Log::error("Can't setup collisions groups: physics scene not created");
    const PhysicsFilterGlobals& filter = PhysicsFilterGlobals::instance();
    nxScene_->setFilterBool(false);
    nxScene_->setFilterConstant0(filter.constants[0]);
    nxScene_->setFilterConstant1(filter.constants[1]);
    nxScene_->setFilterOps(filter.ops[0], filter.ops[1], filter.ops[2]);
    for (uint16_t i = 0; i < kPhysicsGroupCount; ++i) {
        // Starting j at i visits each unordered pair once, a group with itself included: three
        // groups would give 00, 01, 02, 11, 12, 22. The group functions are therefore asked only
        // with i <= j.
        for (uint16_t j = i; j < kPhysicsGroupCount; ++j)
            nxScene_->setGroupCollisionFlag(i, j, physicsGroupsCollide(i, j));
    }
    for (uint16_t i = 0; i < kPhysicsGroupCount; ++i) {
        for (uint16_t j = i; j < kPhysicsGroupCount; ++j)
            nxScene_->setActorGroupPairFlags(i, j, uint32_t(physicsGroupPairFlags(i, j)));
    }
    return true;
}

// Adopts an SDK scene made elsewhere, and only when none is held yet. Group filtering and both
// report objects are set here because this path does not go through the descriptor that
// createNxScene fills.
bool PhysicsScene::attachRestoredScene(phys::Scene* scene)
{
    if (nxScene_ || !scene || !system_)
        return false;
    nxScene_ = scene;
    setupCollisionGroups();
    nxScene_->setContactReport(&system_->contactReport());
    nxScene_->setTriggerReport(&system_->triggerReport());
    return true;
}

void PhysicsScene::forgetSdk()
{
    // The controllers are purged while the pointer is still set, since the purge needs the scene.
    // The SDK scene is not released here, and the member lists stay as they are.
    if (nxScene_)
        controllers_->purgeScene(*nxScene_);
    nxScene_ = nullptr;
    // Without this a step that was under way would leave simulate returning early until
    // fetchResults is called.
    flags_ &= ~SIMULATING;
    for (size_t i = 0; i < models_.size(); ++i)
        if (PhysicsModel* model = modelAt(i))
            model->forgetSdk();
    for (uint32_t triggerId : triggers_) {
        GameObject* object = resolveObjectHandle(triggerId);
        if (object && object->kind() == GO_PHYSICS_TRIGGER)
            static_cast<PhysicsTrigger*>(object)->forgetSdk();
    }
}

bool PhysicsScene::push()
{
    if (isPushed())
        return Log::error("Physics scene [%s] already registered", displayName());
    if (!system_ || !system_->pushScene(*this))
        return false;
    return pushMembers();
}

// Stops at the first member that is missing or fails to push. Members pushed before it stay
// pushed, and the later ones are not tried.
bool PhysicsScene::pushMembers()
{
    for (size_t i = 0; i < models_.size(); ++i) {
        PhysicsModel* model = modelAt(i);
        if (!model)
            return Log::error("Physics scene Push: Physics Model [%i] in scene [%s] has NULL ptr", int32_t(i),
                              displayName());
        if (!model->push())
            return Log::error("Physics scene Push: Cannot push physics model [%s] to scene [%s]",
                              model->displayName(), displayName());
    }
    for (size_t i = 0; i < triggers_.size(); ++i) {
        GameObject* trigger = resolveObjectHandle(triggers_[i]);
        if (!trigger)
            return Log::error("Physics scene Push: Physics trigger [%i] in scene [%s] has NULL ptr", int32_t(i),
                              displayName());
        if (!trigger->push())
            return Log::error("Physics scene Push:  Cannot push physics trigger [%s] to scene [%s]",
                              trigger->displayName(), displayName());
    }
    return true;
}

// The scene leaves the system and loses its PUSHED flag before its members are popped, so it
// counts as popped even when a member fails and the result is false.
bool PhysicsScene::pop()
{
    if (!isPushed())
        return Log::error("Can't pop physics scene [%s] from stack: register first", displayName());
    if (system_)
        system_->popScene(*this);
    setPushed(false);
    return popMembers();
}

// Unlike pushMembers it carries on after a failure, so one broken entry does not keep the others
// pushed; the result is false if any entry failed.
bool PhysicsScene::popMembers()
{
    bool ok = true;
    for (size_t i = 0; i < models_.size(); ++i) {
        PhysicsModel* model = modelAt(i);
        if (!model) {
            ok = Log::error("Physics scene Pop: Physics Model [%i] in scene [%s] has NULL ptr", int32_t(i),
                            displayName());
            continue;
        }
        if (model->isPushed() && !model->pop())
            ok = Log::error("Physics scene Pop: Cannot pop physics model [%s] to scene [%s]", model->displayName(),
                            displayName());
    }
    for (size_t i = 0; i < triggers_.size(); ++i) {
        GameObject* trigger = resolveObjectHandle(triggers_[i]);
        if (!trigger) {
            ok = Log::error("Physics scene Pop: Physics trigger [%i] in scene [%s] has NULL ptr", int32_t(i),
                            displayName());
            continue;
        }
        // A disabled trigger was popped when it was disabled.
        if (trigger->kind() == GO_PHYSICS_TRIGGER && !static_cast<PhysicsTrigger*>(trigger)->isPushed())
            continue;
        if (!trigger->pop())
            ok = Log::error("Physics scene Pop: Cannot pop physics trigger [%s] to scene [%s]",
                            trigger->displayName(), displayName());
    }
    return ok;
}

// Members must be gone first, as they hold objects of the SDK scene. Surfaces and controllers then
// go while nxScene_ is still set, and the SDK scene last. With no SDK scene the call still empties
// the surfaces and returns true.
bool PhysicsScene::releaseScene()
{
    if (!models_.empty())
        return Log::error(" Can't release physics scene [%s]: Delete all physics models before scene release",
                          displayName());
    if (!triggers_.empty())
        return Log::error(" Can't release physics scene [%s]: Delete all physics triggers before scene release",
                          displayName());
    releaseSurfaces();
    if (nxScene_) {
        controllers_->purgeScene(*nxScene_);
        if (phys::Sdk* sdk = system_ ? system_->getSdk() : nullptr)
            sdk->releaseScene(*nxScene_);
        nxScene_ = nullptr;
    }
    return true;
}

void PhysicsScene::simulate(const FrameTimeStep& step)
{
    // Time is banked even while a simulation is running, so a call that returns early below does
    // not lose its step.
    accumulator_ += step.game.step;
    if (isSimulating())
        return;
    // The cap equals five steps of 0.0125: after a 0.2 s hitch only 0.0625 s is simulated and the
    // rest is dropped, which keeps a slow frame from causing ever more work.
    if (accumulator_ > kMaxBanked)
        accumulator_ = kMaxBanked;
    // 80 is 1 / kStep. A bank of 0.03 gives 2.4, cut to 2 steps; 0.025 is simulated and about
    // 0.005 stays for the next call.
    const int32_t steps = int32_t(accumulator_ * 80.0);
    // Whole steps in single precision: the remainder carries the constant's rounding.
    accumulator_ -= double(float(steps) * kStep);
    // The whole steps have already left the bank here, so a scene without an SDK scene does not
    // pile up time.
    if (steps == 0 || !nxScene_)
        return;
    nxScene_->simulate(float(steps) * kStep);
    nxScene_->flushStream();
    flags_ |= SIMULATING;
    stepsSimulated_ += steps;
}

void PhysicsScene::fetchResults()
{
    if (!isSimulating())
        return;
    uint32_t error = 0;
    // A false result with error 0 means the results are not ready, so the loop sleeps a
    // millisecond and asks again. A nonzero error ends the wait.
    while (nxScene_ && !nxScene_->fetchResults(true, &error)) {
        if (error != 0) {
            Log::error("Failed physics fetch results. Error [%i]", int32_t(error));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Cleared after an error too, otherwise simulate would never start another step.
    flags_ &= ~SIMULATING;
}

void PhysicsScene::settleTriggers()
{
    if (nxScene_)
        nxScene_->settleTriggers();
}

// Controllers are updated before the triggers. A zero game step, as in a pause, skips both, and
// handles that no longer resolve are passed over without failing the update.
bool PhysicsScene::subStepLateUpdate(const FrameTimeStep& step, uint32_t)
{
    if (!nxScene_ || step.game.step == 0.0)
        return true;
    controllers_->updateControllers();
    for (uint32_t triggerId : triggers_) {
        if (GameObject* trigger = resolveObjectHandle(triggerId))
            trigger->subStepLateUpdate(step, 0);
    }
    return true;
}

bool PhysicsScene::frameUpdate(const FrameTimeStep& step, uint32_t)
{
    if (!nxScene_ || step.game.step == 0.0)
        return true;
    for (uint32_t triggerId : triggers_) {
        if (GameObject* trigger = resolveObjectHandle(triggerId))
            trigger->frameUpdate(step, 0);
    }
    return true;
}

} // namespace qm
