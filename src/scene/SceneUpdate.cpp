// The scene's updates: every fixed sub-step and every frame, over its member lists.
#include "scene/Scene.h"

#include "audio/Sound.h"
#include "core/time/FrameTimeStep.h"
#include "objects/GameObjectKind.h"
#include "physics/PhysicsScene.h"
#include "scene/Light.h"
#include "scene/parts/SceneCameraPart.h"
#include "scene/parts/SceneTrailPart.h"
#include "scene/sky/Sky.h"

namespace qm {

namespace {

constexpr uint32_t kLightRefreshRequested = 1u << 23;
// With a period of 1 every index matches phase 0, so bit 4 is due for each model at each sub-step.
constexpr UpdateSchedule kReflectionSchedule{0, 1, 4};
// Gives bit 2 to one model in 30 per sub-step: the model at index 31 is due when the phase is 1,
// and again 30 sub-steps later.
constexpr UpdateSchedule kModelSchedule{0, 30, 2};

} // namespace

// A scene without a context counts as simulating. While camera commands play, 11 stands in for the
// mode and cameraMode is not asked.
bool Scene::simulating() const
{
    if (!context_)
        return true;
    const bool commands = context_->cameraCommandsPlaying && context_->cameraCommandsPlaying();
    const int32_t mode = commands ? 11 : (context_->cameraMode ? context_->cameraMode() : 0);
    return mode != kCameraModeStillframe;
}

// Timers are still updated when the scene is not simulating, but with a zero game step. The change
// is made in a copy, so the caller's step and its other clocks stay as they are.
void Scene::updateTimers(const FrameTimeStep& step)
{
    FrameTimeStep copy = step;
    if (!simulating())
        copy.game.step = 0.0;
    timers_.update(copy);
}

void Scene::advanceAllSchedules()
{
    UpdateScheduleList& models = models_.schedules();
    // The model schedules are built at the first sub-step that finds the list empty. Water
    // reflection is asked only then, so switching it on later adds no entry while the list is
    // filled. The new entries are advanced in the same call, so the 30-step one starts its first
    // pass at phase 1.
    if (models.empty()) {
        if (context_ && context_->waterReflection && context_->waterReflection())
            models.push_back(kReflectionSchedule);
        models.push_back(kModelSchedule);
    }
    for (SceneMemberList* list : {&dialogs_, &models_, &lights_, &particles_, &sprites_})
        advanceSchedules(list->schedules());
    for (SceneMemberList& list : sounds_)
        advanceSchedules(list.schedules());
}

// Runs one kind of update on the objects of a list whose link state equals `linked`; the other
// objects are left to the other call made by updatePass. The update stands left of the &&, so a
// failed object does not keep the later ones from running.
bool Scene::updateList(SceneMemberList& list, bool linked, UpdatePhase phase, const FrameTimeStep& step)
{
    using Update = bool (GameObject::*)(const FrameTimeStep&, uint32_t);
    const Update update = phase == UpdatePhase::SubStep       ? &GameObject::subStepUpdate
                          : phase == UpdatePhase::SubStepLate ? &GameObject::subStepLateUpdate
                                                              : &GameObject::frameUpdate;
    bool result = true;
    const bool all = (flags_ & kUpdateAll) != 0;
    // Objects may delete themselves: each index is looked up again.
    for (size_t i = 0; i < list.size(); ++i) {
        list.prefetchAhead(i, phase, linked);
        GameObject* object = list.at(i);
        if (object && (object->link().target() != 0) == linked)
            result = (object->*update)(step, list.bitsFor(i, all)) && result;
    }
    return result;
}

// Unlinked objects first, then the linked ones, so that parents move before their children.
bool Scene::updatePass(UpdatePhase phase, const FrameTimeStep& step)
{
    bool result = true;
    // Asked once for both rounds, so a mode change made by a handler cannot update the unlinked
    // models and skip the linked ones. Dialogs and sounds run either way.
    const bool simulate = simulating();
    for (bool linked : {false, true}) {
        result = updateList(dialogs_, linked, phase, step) && result;
        if (simulate)
            for (SceneMemberList* list : {&models_, &lights_, &particles_, &sprites_})
                result = updateList(*list, linked, phase, step) && result;
        for (SceneMemberList& list : sounds_)
            result = updateList(list, linked, phase, step) && result;
    }
    return result;
}

// Trail, sky and physics go first, then the schedules advance, so that the object pass sees the
// new phases. Shadows and lighting follow the pass. Results of single objects do not reach the
// caller; only a failed physics update returns false.
bool Scene::subStepUpdate(const FrameTimeStep& step, uint32_t)
{
    const bool simulate = simulating();
    if (simulate && trail_)
        trail_->update(step);
    if (sky_)
        sky_->update(step);
    // Returning here skips the schedules and the objects, and leaves kUpdateAll set for the next
    // sub-step.
    if (simulate)
        if (PhysicsScene* physics = physicsScene(); physics && !physics->subStepLateUpdate(step, 0))
            return false;
    advanceAllSchedules();
    updatePass(UpdatePhase::SubStep, step);
    if (simulate)
        updateShadows(step.world.step);
    // Cleared after the pass because updateList reads it afresh for each list.
    flags_ &= ~kUpdateAll;
    if (simulate && (flags_ & kLightSetBits))
        lightingChanged();
    return true;
}

bool Scene::subStepLateUpdate(const FrameTimeStep& step, uint32_t)
{
    updateAmbientSounds();
    updatePass(UpdatePhase::SubStepLate, step);
    // A camera's handlers may release the scene, and its cameras with it.
    for (size_t i = 0; simulating() && i < cameras_.size(); ++i)
        if (cameras_[i])
            cameras_[i]->update(step);
    // Comes after the late pass, so no list is being walked by updateList while sounds are taken
    // out.
    deleteDoneSounds();
    return true;
}

bool Scene::frameUpdate(const FrameTimeStep& step, uint32_t)
{
    updatePass(UpdatePhase::Frame, step);
    updateGridObstacles(step.game.time);
    return true;
}

// Each flag is cleared before its work starts, so a request raised during that work survives for a
// later call. The reload comes first, which lets the reapply step work with the reloaded light
// sets.
bool Scene::lightingChanged()
{
    bool result = true;
    if (flags_ & kReloadLightSets) {
        flags_ &= ~kReloadLightSets;
        result = lightSets_.reload();
    }
    if (flags_ & kReapplyLightSets) {
        flags_ &= ~kReapplyLightSets;
        // In this list only objects of kind GO_MODEL are told. Particles are all told, while
        // lights just get a refresh bit added to their flags.
        for (GameObject* model : models_.objects())
            if (model->kind() == GO_MODEL)
                result = model->lightingChanged() && result;
        for (GameObject* particle : particles_.objects())
            result = particle->lightingChanged() && result;
        for (GameObject* object : lights_.objects()) {
            auto* light = static_cast<Light*>(object);
            light->setLightFlags(light->lightFlags() | kLightRefreshRequested);
        }
    }
    return result;
}

// A sound whose deletion is refused (it runs its own handler) is stepped over, so the scan
// cannot spin on it.
void Scene::deleteDoneSounds()
{
    for (int32_t channel = 0; channel < 4; ++channel) {
        SceneMemberList& list = sounds_[size_t(channel)];
        for (size_t i = 0; i < list.size();) {
            auto* sound = static_cast<Sound*>(list.at(i));
            // A deletion can run script that removes other sounds, so the scan starts again at 0
            // instead of trusting its index. Checking inHandler() first also spares the error that
            // deleteSoundAt would log for such a sound.
            if (sound && sound->isDone() && !sound->inHandler() && deleteSoundAt(channel, i))
                i = 0;
            else
                ++i;
        }
    }
}

} // namespace qm
