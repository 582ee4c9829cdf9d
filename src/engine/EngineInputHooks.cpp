#include "engine/EngineInputHooks.h"

#include "core/log/Log.h"
#include "engine/EngineCore.h"
#include "engine/EngineOverlay.h"
#include "objects/GameObject.h"
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"
#include "ui/GuiSystem.h"

namespace qm {

int32_t EngineInputHooks::cameraMode() const
{
    return engine_.cameraMode;
}

bool EngineInputHooks::forcedMode() const
{
    return (engine_.engineFlags & kForcedModeFlag) != 0;
}

bool EngineInputHooks::hasCurrentScene() const
{
    return engine_.currentScene() != nullptr;
}

// The facade's lookup logs as it should; none without a controller.
InputController* EngineInputHooks::mainController()
{
    return controller_.bind(engine_.mainController());
}

std::optional<Pose> EngineInputHooks::mainCharacterPose() const
{
    const Scene* scene = engine_.currentScene();
    GameObject* model = scene ? resolveObjectHandle(scene->mainCharacter()) : nullptr;
    Pose pose;
    if (!model || !model->worldMatrix(pose))
        return std::nullopt;
    return pose;
}

void EngineInputHooks::postCall(const char* name)
{
    engine_.scriptHost->postCall(name);
}

// Keys go to an active edit box; mouse buttons over hovered or cursor-following items go
// to the overlay, not the buttons.
bool EngineInputHooks::uiConsumesKey(int32_t key, bool pressed)
{
    GuiSystem* gui = engineGui(engine_);
    return gui && gui->onKey(key, pressed);
}

} // namespace qm
