// The engine's camera mode, camera mask, fixed camera and the current scene's screens.
#include "engine/EngineCore.h"

#include "camera/CameraPoseSmoother.h"
#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "core/util/CameraModeTable.h"
#include "engine/DebugSwitches.h"
#include "engine/GameState.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"
#include "model/ModelController.h"
#include "scene/Scene.h"
#include "scene/parts/SceneActionsPart.h"
#include "scene/parts/SceneWaypointsPart.h"

#include <cstring>

namespace qm {

namespace {

// Limits the fixed camera to waypoints of this kind; EngineCameraContext::findWaypoint searches
// kAnyKind instead.
constexpr uint32_t kCameraWaypointKind = 3;

const char* modeName(int32_t mode)
{
    const CameraModeRow* row = cameraModeRow(mode);
    return row ? row->name : "";
}

// Leaving these modes keeps the eye where it looks.
bool realignsOnLeaving(int32_t mode)
{
    return mode != CAMERA_GAME && mode != CAMERA_DIALOG && mode != CAMERA_DIALOG_CURSOR && mode != CAMERA_STILLFRAME;
}

} // namespace

// Checks the mode, stores it and updates the sprites, then leaves the rest to applyCameraMode.
// Asking for the mode already set returns early, so nothing is applied or logged again.
bool EngineCore::setCameraMode(int32_t mode)
{
    if (mode == cameraMode)
        return true;
    if (mode < 0 || mode >= kCameraModeCount)
        return Log::error("Can't set game camera mode to invalid value [%i]. Valid range is 0..%i", mode,
                          kCameraModeCount - 1);
    // Depends on the old mode, so it has to be read before cameraMode is overwritten: leaving
    // CAMERA_2D gives true, leaving CAMERA_GAME gives false.
    const bool reset = realignsOnLeaving(cameraMode);
    const int32_t previous = cameraMode;
    cameraMode = mode;
    if (Scene* scene = currentScene()) {
        // The step from CAMERA_2D into CAMERA_STILLFRAME clears the pushed state, while leaving
        // CAMERA_STILLFRAME for whatever mode sets it. Entering the still frame from another mode,
        // such as CAMERA_GAME, leaves the sprites as they are.
        if (previous == CAMERA_2D && mode == CAMERA_STILLFRAME)
            scene->setSpritesPushed(false);
        else if (previous == CAMERA_STILLFRAME)
            scene->setSpritesPushed(true);
    }
    return applyCameraMode(reset);
}

// Brings input, movement, camera and flags in line with cameraMode and ENGINE_CAMERA_FORCED. It
// does not need a change of mode, so EngineCameraContext::setCommandsPlaying can call it after
// changing just the forced bit.
bool EngineCore::applyCameraMode(bool reset)
{
    if (input)
        input->syncToCameraMode();
    const bool forced = (engineFlags & ENGINE_CAMERA_FORCED) != 0;
    if (debugFlags & DEBUG_CAMERA_LOG)
        Log::scriptInfo("Set camera mode to [%s]. Now camera in [%s]", modeName(cameraMode),
                        modeName(effectiveCameraMode(cameraMode, forced)));
    Scene* scene = currentScene();
    // Held movement does not carry over into a forced or any other mode than Game.
    if (scene && (forced || cameraMode != CAMERA_GAME))
        if (ModelController* controller = mainController())
            controller->clearMoveFlags();
    if (auto* camera = scene ? dynamic_cast<SceneCamera*>(scene->activeCamera()) : nullptr) {
        FrameTimeStep step;
        if (time)
            step.capture(*time);
        camera->onModeChanged(reset, step.real.time);
    }
    // The flag follows the effective state: forced playback clears it even in CAMERA_2D, and the
    // call made when playback ends sets it again.
    const bool flat = !forced && cameraMode == CAMERA_2D;
    engineFlags = flat ? engineFlags | ENGINE_CAMERA_MODE_B : engineFlags & ~uint32_t(ENGINE_CAMERA_MODE_B);
    if (flat && scene) {
        const std::string screen = currentScreenName();
        GameObject* sprite = screen.empty() ? nullptr : scene->findSprite(screen.c_str());
        if (!sprite && !screen.empty())
            Log::error("Can't find game sprite with name [%s]", screen.c_str());
        if (!sprite)
            Log::error("Fail assign camera position to NULL screen");
        else if (debugFlags & DEBUG_CAMERA_LOG)
            Log::scriptInfo("Assign camera position to screen [%s]", screen.c_str());
    }
    return true;
}

bool EngineCore::setCameraMask(const char* name)
{
    const char* text = name ? name : "";
    // Compares no more characters than the buffer can hold, so a long name whose shortened form is
    // already stored counts as unchanged.
    if (std::strncmp(text, autoCameraName, sizeof(autoCameraName) - 1) == 0)
        return true;
    // strncpy writes no terminator when the text fills its limit; clearing the buffer and copying
    // one byte less than its size keeps the last byte zero.
    std::memset(autoCameraName, 0, sizeof(autoCameraName));
    std::strncpy(autoCameraName, text, sizeof(autoCameraName) - 1);
    if (debugFlags & DEBUG_CAMERA_LOG)
        Log::scriptInfo("Set camera mask to [%s]", autoCameraName);
    return true;
}

bool EngineCore::setFixedCameraToWaypoint(const char* name, float distance)
{
    const char* text = name ? name : "";
    SceneWaypointsPart* waypoints = currentScene() ? currentScene()->waypoints() : nullptr;
    if (!currentScene())
        Log::error("Can't search waypoints: Create scene first");
    Pose pose;
    Vector3 extents;
    if (!waypoints || !waypoints->find(kCameraWaypointKind, text, true, pose, extents))
        return Log::error("Can't setup fixed camera position to camera waypoint [%s]: Waypoint not found", text);
    FrameTimeStep step;
    if (time)
        step.capture(*time);
    if (input) {
        input->poseSmoother().setPose(step.real.time, pose);
        input->poseSmoother().distance = distance;
    }
    return true;
}

// One mask cell covers 4 by 4 cursor units: x = 10, y = 7 gives 2.5 and 1.75, cut to column 2, row
// 1.
void actionMaskCell(float x, float y, int32_t& column, int32_t& row)
{
    column = int32_t(x * 0.25f);
    row = int32_t(y * 0.25f);
}

int32_t EngineCore::actionUnderCursor() const
{
    const Scene* scene = currentScene();
    const SceneActionsPart* actions = scene ? scene->actions() : nullptr;
    if (!actions || !input)
        return -1;
    const InputVirtualPointer& cursor = input->virtualDevices().cursor;
    int32_t column = 0;
    int32_t row = 0;
    actionMaskCell(cursor.x, cursor.y, column, row);
    return actions->hitTest(column, row);
}

// Empty when there is no scene, action part or screen; callers test for that before looking up a
// sprite. The result is a copy, so it stays valid if the screen changes.
std::string EngineCore::currentScreenName() const
{
    const Scene* scene = currentScene();
    const SceneActionsPart* actions = scene ? scene->actions() : nullptr;
    const char* name = actions ? actions->currentScreen() : nullptr;
    return name ? name : "";
}

} // namespace qm
