/*
 * Answers what dialogs ask by passing each request to the engine core, its current scene or an
 * object found by handle. Objects cross this boundary as uint32_t handles, with 0 for none, and
 * are resolved again on each call, so no object pointer is held between calls. A missing scene,
 * sound system or script host, or a handle that resolves to nothing, ends in false, 0, an empty
 * string or no action.
 */
#include "engine/EngineDialogHost.h"

#include "animation/ModelAnimator.h"
#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "core/math/Pose.h"
#include "core/util/CameraModeTable.h"
#include "engine/EngineCore.h"
#include "engine/GameState.h"
#include "model/Model.h"
#include "model/MorphInstance.h"
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"
#include "scene/waypoint/KzPose.h"
#include "script/ScriptHost.h"
#include "script/ScriptStringArgs.h"

namespace qm {

namespace {

// The waypoint kind findPointWaypoint searches for.
constexpr uint32_t kPointWaypoint = 0;
// playSequence plays this channel on the face layer and other channels on the body layer.
constexpr uint32_t kFaceChannel = 3;

// Handle 0, a handle that resolves to nothing and an object that is not a model all give null, so
// callers need a single check.
Model* modelOf(uint32_t object)
{
    return object ? dynamic_cast<Model*>(resolveObjectHandle(object)) : nullptr;
}

} // namespace

FrameTimeStep EngineDialogHost::currentStep()
{
    // Without a time manager the step stays as its constructor left it.
    FrameTimeStep step;
    if (engine_.time)
        step.capture(*engine_.time);
    return step;
}

bool EngineDialogHost::hasScene()
{
    return engine_.currentScene() != nullptr;
}

uint32_t EngineDialogHost::findParticle(const char* name)
{
    Scene* scene = engine_.currentScene();
    // Adds no message on a miss, unlike EngineCore::findParticle with report set.
    GameObject* particle = scene ? scene->findParticle(name) : nullptr;
    return particle ? makeObjectHandle(particle) : 0;
}

uint32_t EngineDialogHost::findModel(const char* name)
{
    Scene* scene = engine_.currentScene();
    GameObject* model = scene ? scene->findModel(name) : nullptr;
    return model ? makeObjectHandle(model) : 0;
}

bool EngineDialogHost::isModel(uint32_t object)
{
    return modelOf(object) != nullptr;
}

bool EngineDialogHost::isParticle(uint32_t object)
{
    GameObject* found = object ? resolveObjectHandle(object) : nullptr;
    // Decided by the kind tag, where isModel relies on the dynamic cast.
    return found && found->kind() == GO_PARTICLE;
}

float EngineDialogHost::interestDistance(uint32_t model)
{
    const Model* found = modelOf(model);
    // An object that is not a model has interest distance 0.
    return found ? found->lookDistance : 0.0f;
}

std::string EngineDialogHost::objectName(uint32_t object)
{
    GameObject* found = object ? resolveObjectHandle(object) : nullptr;
    return found ? found->displayName() : "";
}

bool EngineDialogHost::stillFrameMode()
{
    // The forced flag overrides the mode: with ENGINE_CAMERA_FORCED set the answer is false even
    // while cameraMode is CAMERA_STILLFRAME.
    return engine_.cameraMode == CAMERA_STILLFRAME && !(engine_.engineFlags & ENGINE_CAMERA_FORCED);
}

uint32_t EngineDialogHost::mainCharacter()
{
    return engine_.mainCharacter();
}

bool EngineDialogHost::playCameraCommands(const CameraCommandList& list)
{
    // The null name selects the scene's active camera.
    return engine_.playSceneCameraCommands(nullptr, list);
}

void EngineDialogHost::stopCameraCommands(const FrameTimeStep&)
{
    Scene* scene = engine_.currentScene();
    // The cast also yields null for a null active camera or one of another type; then there is no
    // blender to stop.
    auto* camera = scene ? dynamic_cast<SceneCamera*>(scene->activeCamera()) : nullptr;
    if (camera && camera->blender().playing())
        camera->blender().stop();
}

bool EngineDialogHost::playSceneSound(int32_t channel, const char* name, const char* file)
{
    if (!engine_.sound)
        return false;
    // The same voice or sound again replaces the one left from before.
    if (engine_.findSceneSound(name, channel))
        engine_.deleteSceneSound(channel, name);
    // Must follow the deletion above, since name and channel together identify a scene sound.
    Sound* sound = engine_.createSceneSound(channel, name, file, 0);
    return sound && sound->play(false);
}

bool EngineDialogHost::sceneSoundPlaying(int32_t channel, const char* name)
{
    // A sound that was never made or is already deleted reads the same as one that has finished:
    // not playing.
    Sound* sound = engine_.sound ? engine_.findSceneSound(name, channel) : nullptr;
    return sound && sound->isPlaying();
}

void EngineDialogHost::deleteSceneSound(int32_t channel, const char* name)
{
    // Looked up first, so deleting a name that is not there does nothing.
    if (engine_.sound && engine_.findSceneSound(name, channel))
        engine_.deleteSceneSound(channel, name);
}

bool EngineDialogHost::speak(uint32_t model, const char* file)
{
    Model* found = modelOf(model);
    // Model::voice answers with a number; only a value above zero counts as speech started, so 0.0
    // or a negative one gives false.
    return found && found->voice(file) > 0.0;
}

bool EngineDialogHost::voicePlaying(uint32_t model)
{
    const Model* found = modelOf(model);
    // Speech is followed through the model's morph instance: without one, or with its PLAYING bit
    // clear, the model is silent.
    return found && found->morph() && (found->morph()->flags() & MorphInstance::PLAYING);
}

void EngineDialogHost::stopVoice(uint32_t model)
{
    if (Model* found = modelOf(model))
        found->releaseMorph();
}

bool EngineDialogHost::playSequence(uint32_t object, const AnimationSequence& sequence, int32_t channel)
{
    Model* model = modelOf(object);
    auto* animator = model ? dynamic_cast<ModelAnimator*>(model->animation()) : nullptr;
    // Covers both a missing model, named as an empty string, and a model whose animation is not a
    // ModelAnimator. It comes before the controller is stopped, so a refused request leaves the
    // movement alone.
    if (!animator)
        return Log::error("Can't play animation sequence on object [%s]", model ? model->displayName() : "");
    // As every sequence played on a model: its controller stops first, so a walk it cuts does
    // not stay "walking" with nothing playing its walk, and the next command starts afresh.
    if (ModelController* controller = model->controller())
        controller->stop();
    // Channel 3 gives FACE and channel 1 gives BODY; the channel number itself is passed on
    // unchanged.
    const bool face = uint32_t(channel) == kFaceChannel;
    return animator->playCompiled(sequence, face ? ModelAnimation::FACE : ModelAnimation::BODY, uint32_t(channel),
                                  false, true, false);
}

bool EngineDialogHost::teleport(uint32_t object, const char* destination)
{
    return engine_.teleport(object, destination, 0.0f);
}

bool EngineDialogHost::customizeElement(uint32_t object, const char* element, bool visible)
{
    // An empty element name becomes null, so the engine gets one form for "no element named".
    return engine_.customizeElement(object, element && *element ? element : nullptr, visible);
}

bool EngineDialogHost::setObjectPlay(uint32_t object, bool play)
{
    return engine_.setObjectPlay(object, play);
}

bool EngineDialogHost::resetObject(uint32_t object)
{
    return engine_.resetObject(object);
}

bool EngineDialogHost::linkSound(const char* sound, uint32_t object)
{
    // Only the effects channel is searched; a sound of that name on another channel is not linked.
    Sound* found = engine_.sound ? engine_.findSceneSound(sound, SOUND_CHANNEL_EFFECT) : nullptr;
    // The sound is the slave and the object its master, with no offset and no bone. Object 0
    // therefore clears the sound's link.
    return found && engine_.linkObjects(nullptr, makeObjectHandle(found), object, nullptr);
}

bool EngineDialogHost::findPointWaypoint(const char* name, Pose& out)
{
    const KzPose* found = engine_.findWaypointOfKind(kPointWaypoint, name, false);
    // Without a match the caller's pose is left as it was.
    if (found)
        out = found->pose;
    return found != nullptr;
}

bool EngineDialogHost::aimPose(uint32_t object, const char* bone, Pose& out)
{
    GameObject* target = object ? resolveObjectHandle(object) : nullptr;
    if (!target)
        return false;
    // A model is aimed at by its bone when the bone exists and has a matrix. Otherwise, and for
    // objects that are not models, the object's own world matrix serves, so an unknown bone name
    // still gives a target.
    if (dynamic_cast<Model*>(target)) {
        const int32_t index = target->boneIndex(bone);
        if (index >= 0 && target->boneWorldMatrix(index, out))
            return true;
    }
    return target->worldMatrix(out);
}

void EngineDialogHost::postEvent(const char* label, const std::vector<std::string>& args)
{
    // Without a script host the event is dropped silently.
    if (!engine_.scriptHost)
        return;
    ScriptStringArgs record;
    // The script receives the arguments as strings, in the order given.
    for (const std::string& arg : args)
        record.add(arg);
    engine_.scriptHost->postEvent(label, record);
}

} // namespace qm
