// Pushing a scene loads and allocates what its members reference; popping gives it back.
#include "scene/Scene.h"

#include "audio/Sound.h"
#include "audio/SoundLockHold.h"
#include "core/log/Log.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsScene.h"
#include "scene/Light.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/parts/SceneActionsPart.h"
#include "scene/parts/SceneCameraPart.h"
#include "scene/parts/SceneTriggersPart.h"
#include "scene/parts/SceneWaypointsPart.h"
#include "scene/rain/RainMap.h"
#include "scene/sky/Sky.h"
#include "script/ScriptReleaseQueue.h"

namespace qm {

namespace {

// A pushed scene is seen through its camera afresh: nothing under the cursor, the
// configured field of view, the view volumes and visibility lists sized to the scene.
bool resetActiveCamera(const Scene& scene)
{
    // A scene without an active camera is no failure, so the function returns true either way and
    // can be chained into a caller's return value.
    if (SceneCameraPart* camera = scene.activeCamera())
        camera->reset(-1.0f);
    return true;
}

// Indexed by a sound list's position in sounds_ in both pushSounds and popSounds, so sounds_ may
// hold at most four lists and their order must match these names.
constexpr const char* kChannelNames[4] = {"effect", "voice", "ambient", "music"};
// Bit 17 of the light flags. It is tested before a light is pushed and again before it is popped,
// so that neither is done twice.
constexpr uint32_t kLightPushed = 1u << 17;

// The cast is unchecked and the argument is a reference: pass only lights, and test for null
// before calling.
bool lightPushed(GameObject& object)
{
    return (static_cast<Light&>(object).lightFlags() & kLightPushed) != 0;
}

} // namespace

// Once the record's reference is taken, most failures are only gathered in the result and the
// remaining parts are still pushed. A false return therefore does not mean that the scene is
// unpushed: kPushed may be set, and pop() is then still due.
bool Scene::push()
{
    if (!record_) { // a bare scene: its sounds only
        const bool pushed = pushSounds();
        flags_ |= kPushed;
        return pushed;
    }
    // A second push would take another reference on the record, while pop() gives back one and
    // clears the flag.
    if (flags_ & kPushed)
        return Log::error("Can't push scene [%s]: Already on stack", name());
    // The reference comes before the flag: if it is refused, the scene stays unmarked and pop()
    // will refuse it too.
    if (!record_->pushReference(*this))
        return Log::error("Can't push scene data [%s]", name());
    // Set before anything is loaded, so that the early returns below leave a scene that pop()
    // accepts and whose record reference can be given back.
    flags_ |= kPushed;
    progressTick();
    // A debug scene ends here with its record reference and a reset camera; no source data,
    // sounds, physics, triggers or members are pushed for it.
    if (debug_)
        return resetActiveCamera(*this);
    if (!data())
        return Log::error("Can't load scene source data [%s]", name());
    progressTick();
    bool result = true;
    // From here a failing part turns the result false without stopping the push.
    if (actions_ && !actions_->push())
        result = Log::error("Can't push scene [%s] actions data", name());
    progressTick();
    // A scene whose waypoint file is missing goes on without waypoints.
    if (waypoints_ && !waypoints_->push())
        Log::error("Can't push scene [%s] waypoints data", name());
    progressTick();
    progressTick();
    if (!pushSounds())
        result = Log::error("Can't push scene sounds");
    // Without a physics scene the push stops short: triggers and members are not pushed and the
    // camera is not reset, but what was pushed before stays for pop() to take down.
    PhysicsScene* physics = physicsScene();
    if (!physics)
        return Log::error(" Physics has NULL ptr in scene [%s]", name());
    if (!physics->push())
        result = Log::error(" Cannot push physics scene [%s]", name());
    progressTick();
    if (triggers_ && !triggers_->pushAll())
        result = Log::error("Can't push scene triggers data");
    progressTick();
    // Kept in a variable so that the members are pushed before the camera is reset. The reset then
    // stands first in the condition, because a failed member or part would otherwise short-circuit
    // past it.
    const bool members = pushMembers();
    return resetActiveCamera(*this) && members && result;
}



// Each group is pushed whatever happened to the one before, so one call logs the failures of all
// groups.
bool Scene::pushMembers()
{
    bool result = true;
    // Failed lights are logged but leave the result true: a scene may go on without some of its
    // lights.
    if (!pushLights())
        Log::error("Can't right push scene lights");
    if (!pushModels())
        result = Log::error("Can't push scene models");
    if (!pushSprites())
        result = Log::error("Can't push scene sprites");
    if (!pushParticles())
        result = Log::error("Can't push scene particles");
    if (!pushDialogs())
        result = Log::error("Can't push scene dialogs");
    if (sky_ && !sky_->push())
        result = Log::error("Can't push scene [%s] sky", name());
    // The scene is current from here: its sky's render values apply before its first update.
    if (sky_)
        sky_->copyRenderValues();
    progressTick();
    progressTick();
    return result;
}

bool Scene::pushLights()
{
    bool result = true;
    for (GameObject* light : lights_.objects()) {
        // A light already carrying the pushed bit counts as success and is not pushed again.
        if (!lightPushed(*light) && !light->push())
            result = Log::error("Can't push light [%s] to scene [%s]", light->name(), name());
        progressTick();
    }
    return result;
}

bool Scene::pushModels()
{
    bool result = true;
    const size_t count = models_.size();
    for (size_t i = 0; i < count; ++i) {
        // Models fill the progress range from 0.5 up to 0.75: four of them report 0.5, 0.5625,
        // 0.625 and 0.6875. An empty list never enters the loop, so there is no division by zero.
        progress(float(i) / float(count) * 0.25f + 0.5f);
        GameObject* model = models_.at(i);
        if (!model) {
            result = Log::error(" Model %i in scene [%s] has NULL ptr", int32_t(i), name());
            continue;
        }
        // popMembers decides by the same test, read again at pop time, not from a record of what
        // was pushed here.
        if (model->isHidden())
            continue;
        // An exception from one model becomes an ordinary failure, so the models after it are
        // still pushed.
        try {
            if (!model->push())
                result = Log::error(" Cannot push model [%s] to scene [%s]", model->name(), name());
        } catch (...) {
            result = Log::error("Exception Cannot push model [%s] to scene [%s]", model->name(), name());
        }
    }
    return result;
}

bool Scene::pushSprites()
{
    bool result = true;
    for (size_t i = 0; i < sprites_.size(); ++i) {
        GameObject* sprite = sprites_.at(i);
        if (!sprite) {
            result = Log::error("Sprite %i in scene [%s] has NULL ptr", int32_t(i), name());
            continue;
        }
        // Hidden sprites are skipped here, in popMembers and in setSpritesPushed alike; a change
        // to this test belongs in all three.
        if (sprite->isHidden())
            continue;
        try {
            if (!sprite->push())
                result = Log::error(" Cannot push sprite [%s] to scene [%s]", sprite->name(), name());
        } catch (...) {
            result = Log::error("Exception Cannot push sprite [%s] to scene [%s]", sprite->name(), name());
        }
        progressTick();
    }
    return result;
}

bool Scene::pushParticles()
{
    bool result = true;
    const size_t count = particles_.size();
    for (size_t i = 0; i < count; ++i) {
        // Continues where the models' range ends, from 0.75 towards 1: the last of four particles
        // reports 0.9375.
        progress(float(i) / float(count) * 0.25f + 0.75f);
        GameObject* particle = particles_.at(i);
        if (!particle) {
            result = Log::error(" Particle [%i] in scene [%s] has NULL ptr", int32_t(i), name());
            continue;
        }
        // Particles are pushed whether hidden or not, and popMembers pops them without that test
        // as well.
        if (!particle->push())
            result = Log::error(" Cannot push particle [%s] to scene [%s]", particle->name(), name());
        progressTick();
    }
    return result;
}

bool Scene::pushDialogs()
{
    bool result = true;
    for (size_t i = 0; i < dialogs_.size(); ++i) {
        GameObject* dialog = dialogs_.at(i);
        if (!dialog) {
            result = Log::error(" Dialog [%i] in scene [%s] has NULL ptr", int32_t(i), name());
            continue;
        }
        if (!dialog->push())
            result = Log::error(" Cannot push dialog [%s] to scene [%s]", dialog->name(), name());
        progressTick();
    }
    return result;
}

// This is the whole push of a bare scene and one step of a full one. A null entry or a failed
// sound makes the result false, but the other sounds are still tried.
bool Scene::pushSounds()
{
    bool result = true;
    for (size_t channel = 0; channel < sounds_.size(); ++channel) {
        for (size_t i = 0; i < sounds_[channel].size(); ++i) {
            auto* sound = static_cast<Sound*>(sounds_[channel].at(i));
            if (!sound) {
                result = Log::error("The [%s] sound %i in scene [%s] has NULL ptr", kChannelNames[channel],
                                    int32_t(i), name());
                continue;
            }
            // A sound that is already pushed is logged and passed over without making the result
            // false.
            if (sound->has(Sound::kPushed)) {
                Log::systemError("Sound [%s] already allocated and on stack. The sound cannot be pushed",
                                 sound->name());
                continue;
            }
            if (!sound->push())
                result = Log::error("Can't push [%s] sound [%s] in scene [%s] has NULL ptr", kChannelNames[channel],
                                    sound->name(), name());
            progressTick();
        }
    }
    return result;
}

// Takes down what push() set up. After the record's reference is given back, a failure no longer
// stops the pop, so the remaining parts are still given back.
bool Scene::pop(uint32_t flag)
{
    // No check of the scene's own flag is needed here, since popSounds touches only sounds that
    // have kPushed set.
    if (!record_) {
        flags_ &= ~kPushed;
        return popSounds();
    }
    if (!(flags_ & kPushed))
        return Log::error("Can't pop scene [%s]: push first", name());
    // If the record refuses, the flag stays set and nothing has been popped, so the call can be
    // repeated.
    if (!record_->popReference(*this))
        return Log::error("Can't pop scene data [%s]", name());
    flags_ &= ~kPushed;
    // The part's own pushed() is asked because push() may have returned before reaching it or
    // failed on it. A failure here is logged without changing the result.
    if (actions_ && actions_->pushed() && !actions_->pop())
        Log::error("Can't pop scene [%s] actions data", name());
    if (waypoints_ && waypoints_->pushed() && !waypoints_->pop())
        Log::error("Can't pop scene [%s] waypoints data", name());
    // Applies to every camera of the scene, not just the active one.
    for (auto& camera : cameras_)
        if (camera)
            camera->endCommandBlend();
    bool result = popMembers(flag);
    if (triggers_ && !triggers_->popAll())
        result = Log::error("Can't pop scene triggers data");
    // A debug scene's push ends before its physics scene is pushed: there is none to pop.
    if (PhysicsScene* physics = physicsScene()) {
        if (physics->isPushed() && !physics->pop())
            result = Log::error(" Cannot pop physics scene [%s]", name());
    } else if (!debug_) {
        result = Log::error(" Physics has NULL ptr in scene [%s]", name());
    }
    if (sky_ && (sky_->flags & Sky::FLAG_PUSHED) && !sky_->pop())
        Log::error("Can't pop scene [%s] sky data", name());
    shadows_.textureReleased();
    // popSounds stands first so that it runs even when an earlier step has already made the result
    // false.
    result = popSounds() && result;
    markLightSetsChanged();
    return result;
}

bool Scene::popMembers(uint32_t)
{
    bool result = true;
    // Only lights with the pushed bit are popped, so one whose push failed is left alone. A null
    // light is passed over silently, while a null model, sprite, particle or dialog counts as a
    // failure.
    for (size_t i = 0; i < lights_.size(); ++i)
        if (GameObject* light = lights_.at(i); light && lightPushed(*light) && !light->pop())
            result = Log::error("Can't pop scene [%s] light [%s]", name(), light->name());
    for (size_t i = 0; i < models_.size(); ++i) {
        GameObject* model = models_.at(i);
        if (!model)
            result = Log::error("POP: Model [%i] in scene [%s] has NULL ptr", int32_t(i), name());
        else if (!model->isHidden() && !model->pop())
            result = Log::error("Fail pop model [%s] from  scene [%s]", model->name(), name());
        progressTick();
    }
    for (size_t i = 0; i < sprites_.size(); ++i) {
        GameObject* sprite = sprites_.at(i);
        if (!sprite)
            result = Log::error("POP: Sprite [%i] in scene [%s] has NULL ptr", int32_t(i), name());
        else if (!sprite->isHidden() && !sprite->pop())
            result = Log::error("Fail pop sprite [%s] from  scene [%s]", sprite->name(), name());
        progressTick();
    }
    for (size_t i = 0; i < particles_.size(); ++i) {
        GameObject* particle = particles_.at(i);
        if (!particle)
            result = Log::error(" Particle [%i] in scene [%s] has NULL ptr", int32_t(i), name());
        else if (!particle->pop())
            result = Log::error(" Cannot pop particle [%s] to scene [%s]", particle->name(), name());
    }
    for (size_t i = 0; i < dialogs_.size(); ++i) {
        GameObject* dialog = dialogs_.at(i);
        if (!dialog)
            result = Log::error(" Dialog [%i] in scene [%s] has NULL ptr", int32_t(i), name());
        else if (!dialog->pop())
            result = Log::error(" Cannot pop dialog [%s] to scene [%s]", dialog->name(), name());
    }
    return result;
}

// Only a null entry makes the result false; what a sound's own pop() reports is not looked at.
bool Scene::popSounds()
{
    bool result = true;
    for (size_t channel = 0; channel < sounds_.size(); ++channel)
        for (size_t i = 0; i < sounds_[channel].size(); ++i) {
            auto* sound = static_cast<Sound*>(sounds_[channel].at(i));
            if (!sound)
                result = Log::error("The [%s] sound %i in scene [%s] has NULL ptr", kChannelNames[channel],
                                    int32_t(i), name());
            else if (sound->has(Sound::kPushed))
                sound->pop();
        }
    return result;
}

void Scene::release()
{
    // Must come first: popping walks the member lists, cameras and physics scene that the steps
    // below empty or hand over.
    if (flags_ & kPushed)
        pop(0);
    rain_.reset();
    // A camera may be the one running the handler that released the scene.
    ScriptReleaseQueue::release(std::make_unique<decltype(cameras_)>(std::move(cameras_)));
    // A moved-from container is valid but its contents are unspecified; clearing makes it
    // certainly empty. The active index then goes to -1, since no camera is left for it to name.
    cameras_.clear();
    activeCamera_ = -1;
    if (triggers_)
        triggers_->release();
    if (waypoints_)
        waypoints_->release();
    releaseSounds();
    releaseMembers();
    // The models go before the physics scene that holds them, and the scene object itself is
    // handed to the release queue instead of being destroyed here.
    if (PhysicsScene* physics = physicsScene()) {
        physics->deleteAllModels();
        physics->release();
        ScriptReleaseQueue::releaseObject(physics);
    }
    physicsSceneHandle_ = 0;
    physicsModelHandle_ = 0;
    // Catches lights still marked as pushed, such as one whose pop failed above. It has to precede
    // releaseAll, which lets go of the lights themselves.
    for (GameObject* light : lights_.objects())
        if (lightPushed(*light))
            light->pop();
    lights_.releaseAll();
    lightSets_.release();
    shadows_.release();
    timers_.deleteAll();
}

void Scene::releaseSounds()
{
    for (SceneMemberList& list : sounds_) {
        for (GameObject* object : list.objects()) {
            auto* sound = static_cast<Sound*>(object);
            // kConnected is a separate flag from kPushed: a sound may still be connected after the
            // pop pass, and is then disconnected before its list is released.
            if (sound->has(Sound::kConnected)) {
                Log::systemError("Scene [%s] releasing: Sound [%s] not pop from stack at scene objects pop pass",
                                 name(), sound->displayName());
                // The hold lives to the end of this block, so disconnect() runs while it is in
                // force.
                SoundLockHold hold(sound->system());
                sound->disconnect();
            }
        }
        list.releaseAll();
    }
}

void Scene::releaseMembers()
{
    for (SceneMemberList* list : {&models_, &particles_, &sprites_, &dialogs_, &grids_})
        list->releaseAll();
    // Reset together with dialogs_, so that it does not go on naming a released dialog.
    mainDialog_ = 0;
}

} // namespace qm
