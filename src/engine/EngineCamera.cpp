// The engine's camera mode and the current scene's screens.
#include "engine/EngineCore.h"

#include "core/log/Log.h"
#include "engine/GameState.h"
#include "scene/Scene.h"
#include "scene/parts/SceneActionsPart.h"

namespace qm {

namespace {

constexpr int32_t kCameraMode2d = 9;

} // namespace

bool EngineCore::setCameraMode(int32_t mode)
{
    if (mode == cameraMode)
        return true;
    if (mode < 0 || mode >= kCameraModeCount)
        return Log::error("Can't set game camera mode to invalid value [%i]. Valid range is 0..%i", mode,
                          kCameraModeCount - 1);
    cameraMode = mode;
    return applyCameraMode();
}

// Input, the main character's controller and the cameras' own reaction come with their
// subsystems; the flag that model and particle updates read is kept here.
bool EngineCore::applyCameraMode()
{
    const bool flat = !(engineFlags & ENGINE_CAMERA_FORCED) && cameraMode == kCameraMode2d;
    engineFlags = flat ? engineFlags | ENGINE_CAMERA_MODE_B : engineFlags & ~uint32_t(ENGINE_CAMERA_MODE_B);
    return true;
}

std::string EngineCore::currentScreenName() const
{
    const Scene* scene = currentScene();
    const SceneActionsPart* actions = scene ? scene->actions() : nullptr;
    const char* name = actions ? actions->currentScreen() : nullptr;
    return name ? name : "";
}

} // namespace qm
