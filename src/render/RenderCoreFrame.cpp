// One frame of the render core, and the game-mode tables it reads.
#include "render/RenderCore.h"

#include "core/log/Log.h"
#include "render/RenderDevice.h"
#include "render/RenderListScene.h"

namespace qm {

namespace {

struct ModeRow {
    bool refresh;
    bool sceneShown;
    int32_t sceneKind;
};

// Observer, Game, Dialog, DialogCursor, Fixed, Movie, Stillframe, Editor, EditorFly, 2d, 3d, Player.
constexpr ModeRow kModes[RenderCore::kCameraModes] = {
    {true, true, 2}, {true, true, 4},   {true, true, 4}, {true, true, 4}, {true, true, 6}, {true, true, 0},
    {false, false, 1}, {true, true, 1}, {true, true, 2}, {true, true, 7}, {true, true, 8}, {true, true, 5},
};

const ModeRow* modeRow(int32_t mode)
{
    return mode >= 0 && mode < RenderCore::kCameraModes ? &kModes[mode] : nullptr;
}

} // namespace

bool RenderCore::refreshes(int32_t mode)
{
    const ModeRow* r = modeRow(mode);
    return r && r->refresh;
}

bool RenderCore::showsScene(int32_t mode)
{
    const ModeRow* r = modeRow(mode);
    return r && r->sceneShown;
}

int32_t RenderCore::sceneKind(int32_t mode)
{
    const ModeRow* r = modeRow(mode);
    return r ? r->sceneKind : 0;
}

int32_t RenderCore::effectiveMode(int32_t cameraMode, bool forcedCamera)
{
    return forcedCamera ? kPlayerMode : cameraMode;
}

bool RenderCore::renderFrame()
{
    if (!device_.checkDevice())
        return false;
    if (!allocated_)
        allocateRenderObjects();
    const FrameView view = viewSource_ ? viewSource_() : FrameView{};
    const int32_t effective = effectiveMode(view.cameraMode, view.forcedCamera);
    if (view.scene && refreshes(effective))
        view.scene->renderShadowsAndBloom();
    if (refreshes(effective)) {
        renderList_.refreshActiveFlags();
        renderList_.collectActive();
    }
    if (!device_.beginFrame())
        return false;
    ++framesRendered_;
    drawScene(view);
    bool ok = true;
    runPostEffects(view, ok);
    if (!ok)
        return false;
    gui_.stillFrames.render(0.0);
    return true;
}

void RenderCore::drawScene(const FrameView& view)
{
    if (!view.scene || !showsScene(view.cameraMode))
        return;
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
    if (!renderPostEffects()) {
        device_.current().pp_bloom = 0;
        device_.current().pp_depth = 0;
        Log::systemError("Failed Post-processing effects disabled");
    }
    ok = device_.beginAfterPostEffects();
}

} // namespace qm
