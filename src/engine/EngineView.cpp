/*
 * Collects what the renderer, the shaders and the sound listener need from the engine into plain
 * structs. The three engine functions find the camera the same way, through the current scene's
 * active camera, so they agree within a frame as long as the scene and camera don't change between
 * the calls. A missing scene or camera leaves the matching fields at their defaults.
 */
#include "engine/EngineView.h"

#include "camera/CameraMatrices.h"
#include "camera/CameraSettings.h"
#include "camera/SceneCamera.h"
#include "core/time/TimeManager.h"
#include "engine/EngineCore.h"
#include "scene/Scene.h"
#include "scene/sky/Sky.h"

namespace qm {

namespace {

// Has to match kForcedModeFlag in EngineStillFrameHost.cpp, which tests the same bit.
constexpr uint32_t kForcedCameraFlag = 0x10;

// Copies element by element with row and column kept, so there is no transposition.
gfx::Matrix toDevice(const Matrix4& m)
{
    gfx::Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m.m[r][c];
    return out;
}

const SceneCameraPart* currentCamera(const EngineCore& engine)
{
    const Scene* scene = engine.currentScene();
    return scene ? scene->activeCamera() : nullptr;
}

} // namespace

// The view borrows the scene and the addresses of its textures, so it mustn't be used after the
// scene is gone.
FrameView engineFrameView(const EngineCore& engine)
{
    FrameView view;
    Scene* scene = engine.currentScene();
    view.scene = scene;
    view.cameraMode = engine.cameraMode;
    view.forcedCamera = (engine.engineFlags & kForcedCameraFlag) != 0;
    view.hasCamera = currentCamera(engine) != nullptr;
    if (scene && scene->sky())
        view.skyTexture = &scene->sky()->currentTexture();
    if (scene)
        view.shadowTexture = &scene->shadows().texture();
    return view;
}

ShaderFrameInputs engineShaderInputs(const EngineCore& engine)
{
    return cameraShaderInputs(currentCamera(engine), float(engine.time->real().cycle));
}

ShaderFrameInputs cameraShaderInputs(const SceneCameraPart* camera, float timeCycle)
{
    ShaderFrameInputs in;
    // Set before the camera test, so shaders get the time cycle even without a camera.
    in.timeCycle = timeCycle;
    if (!camera)
        return in;
    // The scene camera's own matrices carry its effect; another camera gets the default view.
    const auto* sceneCamera = dynamic_cast<const SceneCamera*>(camera);
    const ClipSettings& clip = clipSettings();
    const CameraMatrices m = sceneCamera ? sceneCamera->matrices()
                                         : cameraMatrices(camera->cameraPose(), SceneCamera::kDefaultFieldOfView,
                                                          clip.nearClip, clip.farClip);
    in.hasCamera = true;
    in.view = toDevice(m.view);
    // The camera's world matrix is the inverse of its view matrix, so no inversion is needed here.
    in.viewInverse = toDevice(m.world);
    in.projection = toDevice(m.projection);
    in.viewProjection = toDevice(m.viewProjection);
    in.direction = {m.direction.x, m.direction.y, m.direction.z};
    return in;
}

// hasScene and hasCamera are separate because a scene can be without an active camera; cameraPose
// means something only when hasCamera is set.
SoundListenerView engineListenerView(const EngineCore& engine)
{
    SoundListenerView view;
    view.hasScene = engine.currentScene() != nullptr;
    if (const SceneCameraPart* camera = currentCamera(engine)) {
        view.hasCamera = true;
        view.cameraPose = camera->cameraPose();
    }
    return view;
}

} // namespace qm
