#pragma once

#include "model/ModelWorld.h"

namespace qm {

class EngineCore;
class Scene;

// What models ask of the game around them, answered over the engine's current scene, its
// sound system and the scripts.
class EngineModelWorld final : public ModelWorld {
public:
    explicit EngineModelWorld(EngineCore& engine) : engine_(engine) {}

    GameObject* attachedChild(const Model& model) override;
    void playAutoSound3D(const char* sound, const Vector3& position) override;
    bool runParticleEvent(const char* particle, bool leave, const FrameTimeStep& step) override;
    bool scriptVariable(const std::string& path, std::string& out) override;
    void postScriptEvent(const char* event, const std::vector<std::string>& args, const char* description) override;
    bool startVoice(const Model& model, const char* sound, const char* source, double& duration) override;
    bool voicePlaying(const Model& model, const char* sound) override;
    bool stopVoice(const Model& model, const char* sound) override;
    int32_t setSpriteHidden(const Model& model, const char* sprite, bool hide) override;
    GameObject* mainCharacter() override;
    bool mainDialogPlaying() override;
    // Defined with the dialogs (EngineDialogs.cpp).
    bool mainDialogAim(const Model& model, bool& found, Vector3& target) override;
    float randomUnit() override;

private:

    EngineCore& engine_;
};

} // namespace qm
