// One frame of the render core, and what it reads of the camera-mode table.
#include "render/RenderCore.h"

#include "core/log/Log.h"
#include "core/util/CameraModeTable.h"
#include "render/RenderDevice.h"
#include "render/RenderListScene.h"
#include "render/proc/MirrorPass.h"
#include "render/proc/RenderTargetContext.h"
#include "render/shader/ShaderSet.h"
#include "render/texture/DXTextureHandler.h"

#include <algorithm>

namespace qm {

// A mode with no row in the camera-mode table counts as not refreshing. renderFrame passes the
// effective mode here.
bool RenderCore::refreshes(int32_t mode)
{
    const CameraModeRow* r = cameraModeRow(mode);
    return r && r->showsScene;
}

bool RenderCore::showsScene(int32_t mode)
{
    const CameraModeRow* r = cameraModeRow(mode);
    return r && r->showsScene;
}

// A mode with no row yields 0, which is not kFlatSceneKind (7), so drawScene takes its ordinary
// scene path for it.
int32_t RenderCore::sceneKind(int32_t mode)
{
    const CameraModeRow* r = cameraModeRow(mode);
    return r ? int32_t(r->poseSource) : 0;
}

// Camera mode 6 gives 11 while a camera command list plays and stays 6 otherwise.
int32_t RenderCore::effectiveMode(int32_t cameraMode, bool forcedCamera)
{
    return forcedCamera ? kPlayerMode : cameraMode;
}

bool RenderCore::renderFrame()
{
    // The check also advances device recovery, so calling renderFrame again after a false is what
    // brings the device back.
    if (!device_.checkDevice())
        return false;
    if (!allocated_)
        allocateRenderObjects();
    // One snapshot of the view serves the whole frame, so its steps agree on scene and mode.
    const FrameView view = viewSource_ ? viewSource_() : FrameView{};
    applyViewToEnvironment(view);
    const int32_t effective = effectiveMode(view.cameraMode, view.forcedCamera);
    if (view.scene && refreshes(effective)) {
        view.scene->renderShadowsAndBloom();
        // The reflection is drawn when the camera asked for one; its result is not used.
        if (isMirrorActive(*this))
            textures_.find("procmirror")->allocate();
    }
    if (refreshes(effective)) {
        renderList_.refreshActiveFlags();
        renderList_.collectActive();
    }
    if (!device_.beginFrame())
        return false;
    // Counts frames begun, including one that fails later in the post effects.
    ++framesRendered_;
    drawScene(view);
    // What the scene left in the batch is drawn before the post effects; the next addition
    // starts the buffer again.
    environment_.batch().endFrame();
    bool ok = true;
    runPostEffects(view, ok);
    if (!ok)
        return false;
    overlay_->render();
    // The overlay draws after the first endFrame, so the batch is closed a second time for it.
    environment_.batch().endFrame();
    return true;
}

void RenderCore::applyViewToEnvironment(const FrameView& view)
{
    materials_.hasScene = view.scene != nullptr;
    materials_.hasCamera = view.scene != nullptr && view.hasCamera;
    materials_.skyTexture = view.scene ? view.skyTexture : nullptr;
    materials_.shadowTexture = view.scene ? view.shadowTexture : nullptr;
    // The targets' passes count the depth-of-field and bright-pass values from 1.
    if (const float* values = materials_.sceneRenderSettings)
        std::copy(values, values + 7, targets_->sceneRenderSettings + 1);
}

void RenderCore::drawScene(const FrameView& view)
{
    // Visibility follows the camera's own mode even under a forced camera, while the scene kind is
    // read with the effective mode.
    if (!view.scene || !showsScene(view.cameraMode))
        return;
    if (shaders_)
        shaders_->resetFrame();
    // The flag is off during this draw and then gets its earlier value back.
    const bool secondary = secondaryRender;
    secondaryRender = false;
    if (sceneKind(effectiveMode(view.cameraMode, view.forcedCamera)) == kFlatSceneKind)
        renderList_.renderWithoutScene();
    else
        renderList_.renderScene(view.scene);
    secondaryRender = secondary;
}

void RenderCore::runPostEffects(const FrameView& view, bool& ok)
{
    // An early return leaves ok true, so the frame goes on to the overlay without effects.
    if (device_.current().details <= 0)
        return;
    if (!showsScene(view.cameraMode)) {
        removePostEffects(true, true);
        return;
    }
    if (postProcessingState_ == 0) {
        removePostEffects(true, true);
        return;
    }
    if (!device_.endSceneForPostEffects()) {
        ok = false;
        return;
    }
    // Failed effects do not fail the frame: both settings of the current row are switched off, and
    // ok depends on the scene being begun again.
    if (!renderPostEffects()) {
        device_.current().pp_bloom = 0;
        device_.current().pp_depth = 0;
        Log::systemError("Failed Post-processing effects disabled");
    }
    ok = device_.beginAfterPostEffects();
}

} // namespace qm
