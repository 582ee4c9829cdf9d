#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class GameObject;
class Model;
struct FrameTimeStep;

// What models ask of the game around them when they speak, run animation events and look
// about: sounds, particles, script variables and events, the main character. The engine
// implements it over the current scene; the neutral answers mean "nothing there".
class ModelWorld {
public:
    virtual ~ModelWorld() = default;

    // The model of the scene whose link targets this one.
    virtual GameObject* attachedChild(const Model&) { return nullptr; }
    virtual void playAutoSound3D(const char* /*sound*/, const Vector3& /*position*/) {}
    // Enter: unpause and restart the particle's emitters; leave: pause it. False when the
    // current scene has no particle of that name.
    virtual bool runParticleEvent(const char* /*particle*/, bool /*leave*/, const FrameTimeStep&) { return false; }
    // The script variable's text; false when it does not exist.
    virtual bool scriptVariable(const std::string& /*path*/, std::string& /*out*/) { return false; }
    virtual void postScriptEvent(const char* /*event*/, const std::vector<std::string>& /*args*/,
                                 const char* /*description*/)
    {
    }

    // The voice of a morph: a scene sound of the model's scene on channel 1, playing the
    // source without automatic release. False when it cannot be created.
    virtual bool startVoice(const Model&, const char* /*sound*/, const char* /*source*/, double& /*duration*/)
    {
        return false;
    }
    virtual bool voicePlaying(const Model&, const char* /*sound*/) { return false; }
    // Stops it when it plays and deletes it; false when the scene has no such sound.
    virtual bool stopVoice(const Model&, const char* /*sound*/) { return false; }

    // Adds (hide) or removes the model's id in the hide list of the current scene's sprite:
    // -1 when there is no such sprite, 1 when the list changed, 0 when it did not.
    virtual int32_t setSpriteHidden(const Model&, const char* /*sprite*/, bool /*hide*/) { return -1; }
    // The current scene's active camera stands in an area whose record has flag bit 4.
    virtual bool cameraInFlaggedArea() { return false; }
    // The ground height of the scene's path grid under the point: -1 without a loaded grid,
    // 0 without a cell there, 1 with the height in ground.
    virtual int32_t pathGridGround(const Model&, const Vector3& /*point*/, float& /*ground*/) { return -1; }

    // Head tracking: whether the current scene's main dialog plays, and then (found) the
    // dialog's aim point for the model; the main character (null without one); a uniform
    // random number in [0, 1) of the engine's generator.
    virtual bool mainDialogAim(const Model&, bool& /*found*/, Vector3& /*target*/) { return false; }
    virtual GameObject* mainCharacter() { return nullptr; }
    virtual bool mainDialogPlaying() { return false; }
    virtual float randomUnit() { return 0.5f; }
};

} // namespace qm
