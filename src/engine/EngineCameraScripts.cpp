// Camera command lists from dialogs and scripts, played on the current scene's camera.
#include "engine/EngineCore.h"

#include "camera/CameraCommandList.h"
#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "scene/Scene.h"

#include <cstring>

namespace qm {

namespace {

// The scene's camera of that name (the active one without a name); scenes have one camera,
// so a name other than the active camera's is missing.
SceneCamera* screenCamera(const EngineCore& engine, const char* name)
{
    Scene* scene = engine.currentScene();
    if (!scene)
        return nullptr;
    auto* camera = dynamic_cast<SceneCamera*>(scene->activeCamera());
    if (camera && name && name[0] && std::strcmp(camera->cameraName(), name) != 0) {
        Log::error("Can't find camera with name [%s] (scene [%s])", name, scene->name());
        return nullptr;
    }
    return camera;
}

bool playOn(SceneCamera* camera, const CameraCommandList& list, double time)
{
    return camera && camera->blender().play(list, time);
}

} // namespace

bool EngineCore::playSceneCameraCommands(const char* name, const CameraCommandList& list)
{
    FrameTimeStep step;
    if (time)
        step.capture(*time);
    return playOn(screenCamera(*this, name), list, step.real.time);
}

bool EngineCore::playCameraScript(const char* text, const FrameTimeStep& step)
{
    CameraCommandList list;
    if (!list.compile(text ? text : ""))
        return false;
    return playOn(screenCamera(*this, nullptr), list, step.real.time);
}

} // namespace qm
