#include "engine/EngineRenderTargets.h"

#include "camera/SceneCamera.h"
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

Vector3 mirrored(const Vector3& v, const Vector3& normal, float distance)
{
    return v - normal * (2.0f * distance);
}

} // namespace

Pose mirroredPose(const Pose& pose, const Vector3& point, const Vector3& normal)
{
    Pose out;
    for (int r = 0; r < 3; ++r)
        out.rotation.row[r] = mirrored(pose.rotation.row[r], normal, dot(pose.rotation.row[r], normal));
    out.translation = mirrored(pose.translation, normal, dot(pose.translation - point, normal));
    return out;
}

void attachRenderTargetHooks(EngineCore& e)
{
    RenderTargetContext& targets = e.renderCore->renderTargets();
    // The camera's pose while the mirror pass draws the reflection.
    auto saved = std::make_shared<std::optional<Pose>>();
    targets.reflectCamera = [&e, saved](const float point[3], const float normal[3]) {
        SceneCamera* camera = currentSceneCamera(e);
        if (!camera)
            return;
        *saved = camera->cameraPose();
        camera->setPose(mirroredPose(**saved, {point[0], point[1], point[2]}, {normal[0], normal[1], normal[2]}));
    };
    targets.restoreCamera = [&e, saved] {
        SceneCamera* camera = currentSceneCamera(e);
        if (camera && saved->has_value())
            camera->setPose(**saved);
        saved->reset();
    };
    targets.engineFlags = [&e] { return e.engineFlags; };
    targets.setCameraMode = [&e](int32_t mode) { e.setCameraMode(mode); };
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
        if (!scene || !scene->activeCamera())
            return;
        RenderCore& core = *e.renderCore;
        if (ShaderSet* shaders = core.shaders())
            shaders->resetFrame();
        // A draw into a target, as the other target passes draw.
        const bool secondary = core.secondaryRender;
        core.secondaryRender = true;
        if (kind == kScreenCameraKind)
            core.renderList().renderWithoutScene();
        else
            core.renderList().renderScene(scene);
        core.secondaryRender = secondary;
    };
}

} // namespace qm
