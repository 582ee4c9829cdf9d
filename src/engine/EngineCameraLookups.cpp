// What camera commands and the automatic cameras look up through the engine: the current
// scene's objects, dialog aliases, waypoints and main character, the camera mask and the
// overlay.
#include "engine/EngineCameraContext.h"

#include "engine/EngineCore.h"
#include "engine/GameState.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "render/RenderCore.h"
#include "scene/Scene.h"
#include "scene/parts/SceneWaypointsPart.h"

namespace qm {

// Starts or ends forced playback. The bit has to change before applyCameraMode, which reads it to
// choose the effective mode, the movement flags and the 2D flag. Unlike setCameraMode there is no
// early return, so repeating the same value applies the mode again with a reset.
void EngineCameraContext::setCommandsPlaying(bool on)
{
    if (on)
        engine_.engineFlags |= uint32_t(ENGINE_CAMERA_FORCED);
    else
        engine_.engineFlags &= ~uint32_t(ENGINE_CAMERA_FORCED);
    engine_.applyCameraMode(true);
}

// While the main dialog plays, names are its aliases.
GameObject* EngineCameraContext::findLinkObject(const char* name)
{
    Scene* scene = engine_.currentScene();
    if (!scene || !name)
        return nullptr;
    if (scene->isMainDialogPlaying()) {
        // An alias that gives zero or less ends in null; the name is not tried as an ordinary
        // object name as long as the dialog plays.
        const int32_t id = scene->resolveMainDialogAlias(name);
        return id > 0 ? resolveObjectHandle(uint32_t(id)) : nullptr;
    }
    return scene->findObject(name);
}

const SceneWaypointsPart* EngineCameraContext::waypoints() const
{
    const Scene* scene = engine_.currentScene();
    return scene ? scene->waypoints() : nullptr;
}

size_t EngineCameraContext::waypointCount() const
{
    const SceneWaypointsPart* set = waypoints();
    // Zero without a scene or waypoints, so a loop over the count does not reach waypointAt.
    return set ? set->waypointCount() : 0;
}

const KzPose* EngineCameraContext::waypointAt(size_t index) const
{
    const SceneWaypointsPart* set = waypoints();
    return set ? set->waypointAt(index) : nullptr;
}

const KzPose* EngineCameraContext::findWaypoint(const char* name) const
{
    const SceneWaypointsPart* set = waypoints();
    return set && name ? set->findPose(SceneWaypointsPart::kAnyKind, name, false) : nullptr;
}

const char* EngineCameraContext::cameraMask() const
{
    // Points into the engine's own buffer, so a later setCameraMask changes the text behind a kept
    // pointer.
    return engine_.autoCameraName;
}

// Fills world, heading and eyeHeight together or, without a Model as main character, none of them.
bool EngineCameraContext::mainCharacter(CameraSubject& out)
{
    const Scene* scene = engine_.currentScene();
    auto* model = scene ? dynamic_cast<Model*>(resolveObjectHandle(scene->mainCharacter())) : nullptr;
    if (!model)
        return false;
    model->worldMatrix(out.world);
    model->getHeadingPose(out.heading);
    out.eyeHeight = model->getEyeHeight();
    return true;
}

StillFrameOverlay* EngineCameraContext::overlay()
{
    return engine_.renderCore ? &engine_.renderCore->overlay() : nullptr;
}

} // namespace qm
