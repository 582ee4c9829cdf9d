#pragma once

#include "core/time/FrameTimeStep.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class AnimationSequence;
class CameraCommandList;
struct Pose;

// What dialogs ask of the engine about the current scene: its objects, sounds, camera and
// the scripts. Objects are ids (0: none). The engine implements it and plugs it in at start.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Null while no engine is attached: dialogs then act on nothing.
    static DialogHost* instance();
    static void setInstance(DialogHost* host);

    // The frame step of the current clocks, for calls from scripts.
    virtual FrameTimeStep currentStep() = 0;
    virtual bool hasScene() = 0;
    virtual uint32_t findParticle(const char* name) = 0;
    virtual uint32_t findModel(const char* name) = 0;
    virtual bool isModel(uint32_t object) = 0;
    virtual bool isParticle(uint32_t object) = 0;
    // The model's interest distance; 0 when it does not look at partners.
    virtual float interestDistance(uint32_t model) = 0;
    virtual std::string objectName(uint32_t object) = 0;
    // The Stillframe camera mode with no camera command list forcing the mode.
    virtual bool stillFrameMode() = 0;
    virtual uint32_t mainCharacter() = 0;

    // On the current scene's active camera.
    virtual bool playCameraCommands(const CameraCommandList& list) = 0;
    // Stops the active camera's command playback when it has items.
    virtual void stopCameraCommands(const FrameTimeStep& step) = 0;

    // Scene sounds by name and channel (0 effect, 1 voice).
    virtual bool playSceneSound(int32_t channel, const char* name, const char* file) = 0;
    virtual bool sceneSoundPlaying(int32_t channel, const char* name) = 0;
    virtual void deleteSceneSound(int32_t channel, const char* name) = 0;
    // A model speaking with lip-sync; false when the voice has no length.
    virtual bool speak(uint32_t model, const char* file) = 0;
    virtual bool voicePlaying(uint32_t model) = 0;
    virtual void stopVoice(uint32_t model) = 0;

    // channel 0 the body, 3 the face.
    virtual bool playSequence(uint32_t object, const AnimationSequence& sequence, int32_t channel) = 0;
    virtual bool teleport(uint32_t object, const char* destination) = 0;
    // An empty element names the whole object.
    virtual bool customizeElement(uint32_t object, const char* element, bool visible) = 0;
    virtual bool setObjectPlay(uint32_t object, bool play) = 0;
    virtual bool resetObject(uint32_t object) = 0;
    // Links the scene sound of that name (effect channel) to the object.
    virtual bool linkSound(const char* sound, uint32_t object) = 0;

    // A point waypoint of the current scene (logs without a scene).
    virtual bool findPointWaypoint(const char* name, Pose& out) = 0;
    // The object's bone world transform, or its world transform without that bone.
    virtual bool aimPose(uint32_t object, const char* bone, Pose& out) = 0;

    virtual void postEvent(const char* label, const std::vector<std::string>& args) = 0;
};

} // namespace qm
