/*
 * Gives render targets their access to the render core: sky colour, current view, scene drawing
 * and gamma ramp.
 */
#include "render/proc/RenderTargetContext.h"

#include "core/config/IniFile.h"
#include "platform/gfx/Device.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/shader/ShaderSet.h"

namespace qm {

uint32_t RenderTargetContext::clearColor() const
{
    return core_.skyColor;
}

FrameView RenderTargetContext::view() const
{
    return core_.currentView();
}

void RenderTargetContext::drawView()
{
    // One snapshot serves the whole draw, so the checks and the scene drawn agree.
    const FrameView v = view();
    RenderList& list = core_.renderList();
    list.refreshActiveFlags();
    list.collectActive();
    if (!RenderCore::showsScene(v.cameraMode))
        return;
    if (ShaderSet* shaders = core_.shaders())
        shaders->resetFrame();
    // The old value is put back instead of false, so a draw nested in another secondary render
    // leaves the flag set for the outer one.
    const bool secondary = core_.secondaryRender;
    core_.secondaryRender = true;
    // The forced camera counts here through the effective mode, while the check above looks at the
    // plain camera mode.
    if (RenderCore::sceneKind(RenderCore::effectiveMode(v.cameraMode, v.forcedCamera)) == RenderCore::kFlatSceneKind)
        list.renderWithoutScene();
    else
        list.renderScene(v.scene);
    core_.secondaryRender = secondary;
}

void RenderTargetContext::readSettings(IniFile& config)
{
    config.category("game").variable("is2d").getBool(is2d, false);
}

void RenderTargetContext::resetGammaRamp()
{
    if (gfx::Device* device = core_.device().device())
        device->setGammaRamp(0, gfx::gammaflag::Calibrate, core_.device().gammaRamp());
}

} // namespace qm
