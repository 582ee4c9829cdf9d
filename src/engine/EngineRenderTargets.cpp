/*
 * Fills the render target context with callbacks through which the target passes move the scene
 * camera, draw the current scene and read engine state. The scene callbacks look up the current
 * scene when they run, so a scene change needs no new wiring. Mirror drawing uses a pair:
 * reflectCamera saves the camera's pose and restoreCamera puts it back, so the two must run in
 * that order.
 */
#include "engine/EngineRenderTargets.h"

#include "camera/SceneCamera.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "engine/EngineCore.h"
#include "engine/EngineMovies.h"
#include "render/RenderCore.h"
#include "render/proc/RenderTargetContext.h"
#include "render/shader/ShaderSet.h"
#include "scene/Scene.h"

#include <memory>
#include <optional>

namespace qm {

namespace {

// The camera kind the save capture asks for when the current screen has a name.
constexpr int32_t kScreenCameraKind = 7;

SceneCamera* currentSceneCamera(const EngineCore& engine)
{
    Scene* scene = engine.currentScene();
    return scene ? dynamic_cast<SceneCamera*>(scene->activeCamera()) : nullptr;
}

// Without a clock nothing is captured and the step's initial time is returned.
double frameTime(const EngineCore& engine)
{
    FrameTimeStep step;
    if (engine.time)
        step.capture(*engine.time);
    return step.real.time;
}

} // namespace

void attachRenderTargetHooks(EngineCore& e)
{
    RenderTargetContext& targets = e.renderCore->renderTargets();
    // The camera's pose while the mirror pass draws the reflection.
    auto saved = std::make_shared<std::optional<Pose>>();
    // The two mirror callbacks share ownership of the saved pose, since it must outlive this
    // function.
    targets.reflectCamera = [&e, saved](const float point[3], const float normal[3]) {
        SceneCamera* camera = currentSceneCamera(e);
        if (!camera)
            return;
        Pose previous;
        camera->buildFrustumPlanes({point[0], point[1], point[2]}, {normal[0], normal[1], normal[2]}, previous,
                                   frameTime(e));
        *saved = previous;
    };
    targets.restoreCamera = [&e, saved] {
        SceneCamera* camera = currentSceneCamera(e);
        if (camera && saved->has_value())
            camera->endMirrorView(**saved, frameTime(e));
        // Cleared even when no camera was found, so that an old pose can't be applied to another
        // scene's camera later.
        saved->reset();
    };
    targets.engineFlags = [&e] { return e.engineFlags; };
    targets.renderShadowCasters = [&e] {
        if (Scene* scene = e.currentScene())
            scene->renderShadowCasters();
    };
    // Handing back the old mode lets the caller undo the change: with mode 1 set, a call with 4
    // returns 1, and a call with 1 restores it.
    targets.overrideCameraMode = [&e](int32_t mode) {
        const int32_t previous = e.cameraMode;
        e.cameraMode = mode;
        return previous;
    };
    targets.resetSceneCamera = [&e] {
        Scene* scene = e.currentScene();
        if (SceneCameraPart* camera = scene ? scene->activeCamera() : nullptr)
            camera->reset(-1.0f);
    };
    targets.screenNamed = [&e] { return !e.currentScreenName().empty(); };
    targets.updateMovies = [&e] { updateMovies(e); };
    // The overlay flag is the GUI system's first bit, set while it exists.
    targets.overlayShown = [&e] { return e.renderCore->hasOverlay(); };
    targets.renderCameraView = [&e](int32_t kind) {
        Scene* scene = e.currentScene();
        // Checked for each kind, so even the draw without the scene needs a current scene with an
        // active camera.
        if (!scene || !scene->activeCamera())
            return;
        RenderCore& core = *e.renderCore;
        if (ShaderSet* shaders = core.shaders())
            shaders->resetFrame();
        // A draw into a target, as the other target passes draw.
        const bool secondary = core.secondaryRender;
        // The former value is put back afterwards rather than false, so a draw made inside another
        // secondary pass leaves that pass's flag set.
        core.secondaryRender = true;
        if (kind == kScreenCameraKind)
            core.renderList().renderWithoutScene();
        else
            core.renderList().renderScene(scene);
        core.secondaryRender = secondary;
    };
}

} // namespace qm
