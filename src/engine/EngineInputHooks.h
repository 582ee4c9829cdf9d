#pragma once

#include "engine/MainControllerAdapter.h"
#include "input/InputHooks.h"

namespace qm {

class EngineCore;

// The engine's side of input: the camera mode and its forced flag, the session's current
// scene with its main character and its controller, and the script queue.
class EngineInputHooks final : public InputHooks {
public:
    static constexpr uint32_t kForcedModeFlag = 0x10;

    explicit EngineInputHooks(EngineCore& engine) : engine_(engine) {}

    int32_t cameraMode() const override;
    bool forcedMode() const override;
    bool hasCurrentScene() const override;
    InputController* mainController() override;
    std::optional<Pose> mainCharacterPose() const override;
    void postCall(const char* name) override;
    bool uiConsumesKey(int32_t key, bool pressed) override;

private:
    EngineCore& engine_;
    MainControllerAdapter controller_;
};

} // namespace qm
