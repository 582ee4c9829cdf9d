/*
 * Declares the adapter that implements the DialogHost interface over an EngineCore. attachDialogs
 * creates it, stores it in the engine and registers it as the DialogHost instance, and its
 * destructor withdraws that registration. Its only member is the engine reference, so answers
 * follow the engine's state at the moment of the call.
 */
#pragma once

#include "game/DialogHost.h"

namespace qm {

class EngineCore;
class GameObject;
class Scene;

// What dialogs ask of the engine, answered over the current scene, the sound system, the
// camera and the script host.
class EngineDialogHost final : public DialogHost {
public:
    // The engine is borrowed and must outlive the host, which holds because the engine owns the
    // host through dialogHost.
    explicit EngineDialogHost(EngineCore& engine) : engine_(engine) {}
    // Defined in EngineDialogs.cpp, beside the code that registers the instance.
    ~EngineDialogHost() override;

    FrameTimeStep currentStep() override;
    bool hasScene() override;
    uint32_t findParticle(const char* name) override;
    uint32_t findModel(const char* name) override;
    bool isModel(uint32_t object) override;
    bool isParticle(uint32_t object) override;
    float interestDistance(uint32_t model) override;
    std::string objectName(uint32_t object) override;
    bool stillFrameMode() override;
    uint32_t mainCharacter() override;
    bool playCameraCommands(const CameraCommandList& list) override;
    // The step is required by the interface but not used here.
    void stopCameraCommands(const FrameTimeStep& step) override;
    bool playSceneSound(int32_t channel, const char* name, const char* file) override;
    bool sceneSoundPlaying(int32_t channel, const char* name) override;
    void deleteSceneSound(int32_t channel, const char* name) override;
    bool speak(uint32_t model, const char* file) override;
    bool voicePlaying(uint32_t model) override;
    void stopVoice(uint32_t model) override;
    bool playSequence(uint32_t object, const AnimationSequence& sequence, int32_t channel) override;
    bool teleport(uint32_t object, const char* destination) override;
    bool customizeElement(uint32_t object, const char* element, bool visible) override;
    bool setObjectPlay(uint32_t object, bool play) override;
    bool resetObject(uint32_t object) override;
    bool linkSound(const char* sound, uint32_t object) override;
    // out is written only when the result is true.
    bool findPointWaypoint(const char* name, Pose& out) override;
    bool aimPose(uint32_t object, const char* bone, Pose& out) override;
    void postEvent(const char* label, const std::vector<std::string>& args) override;

private:
    EngineCore& engine_;
};

// Plugs the dialog host in and fills the script slots "DialogDataManager" and "Dialog".
void attachDialogs(EngineCore& engine);

} // namespace qm
