/*
 * Carries camera commands to three places: mode, mask and pose go to the engine, the eye's offset
 * and pull-back straight into the input manager's camera eye, and effects to the current scene's
 * active camera.
 */
#include "engine/EngineWorldCamera.h"

#include "camera/CameraEye.h"
#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "engine/EngineCore.h"
#include "input/InputManager.h"
#include "scene/Scene.h"

namespace qm {

int32_t EngineWorldCamera::cameraMode() const
{
    return engine_.cameraMode;
}

bool EngineWorldCamera::setCameraMode(int32_t mode)
{
    return engine_.setCameraMode(mode);
}

std::string EngineWorldCamera::cameraMask() const
{
    return engine_.autoCameraName;
}

bool EngineWorldCamera::setCameraMask(const char* name)
{
    return engine_.setCameraMask(name);
}

bool EngineWorldCamera::setCameraPose(const char* waypoint, float distance)
{
    return engine_.setFixedCameraToWaypoint(waypoint, distance);
}

void EngineWorldCamera::setEyeOffset(const Vector3& offset)
{
    // Without an input manager the value is dropped, not kept for later.
    if (engine_.input)
        engine_.input->cameraEye().offset = offset;
}

void EngineWorldCamera::setEyePullBack(float distance)
{
    if (engine_.input)
        engine_.input->cameraEye().pullBack = distance;
}

bool EngineWorldCamera::setCameraEffect(const char* name)
{
    Scene* scene = engine_.currentScene();
    // Effects need a SceneCamera, so no scene, no active camera and another camera type all end in
    // the error below.
    auto* camera = scene ? dynamic_cast<SceneCamera*>(scene->activeCamera()) : nullptr;
    if (!camera)
        return Log::error("Can't set effect [%s] to camera [%s]: Effect NOT found", name ? name : "", "");
    return camera->setEffect(name);
}

} // namespace qm
