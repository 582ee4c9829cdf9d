/*
 * Gives readers of the material environment a usable answer whatever is unset: default settings
 * without a device, default scene values without a scene table, null for a bad texture slot and no
 * action without a commit. attach() points the environment at a render core's own objects, so that
 * core has to outlive its use here.
 */
#include "render/material/MaterialEnvironment.h"

#include "platform/gfx/Device.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"

namespace qm {

namespace {

constexpr float kSceneDefaults[MaterialEnvironment::kSceneRenderSettings] = {
    0.5f, 6.0f, 50.0f, 0.5f, 0.4f, 1.0f, 0.9f, 1000.0f, 3000.0f, 1.0f, 1.0f, 1.0f};

} // namespace

const VideoSettings& MaterialEnvironment::deviceSettings() const
{
    static const VideoSettings defaults;
    return device ? device->current() : defaults;
}

float MaterialEnvironment::sceneValue(int32_t index) const
{
    if (index < 0 || index >= kSceneRenderSettings)
        return 0.0f;
    return sceneRenderSettings ? sceneRenderSettings[index] : kSceneDefaults[index];
}

TextureHandle* MaterialEnvironment::systemTexture(int32_t slot) const
{
    return slot >= 0 && slot < kSystemTextures ? systemTextures[size_t(slot)] : nullptr;
}

void MaterialEnvironment::commitDraw() const
{
    if (commit)
        commit();
}

void MaterialEnvironment::attach(RenderCore& core)
{
    device = &core.device();
    video = nullptr; // the device's current row, whichever it is
    cache = &core.stateCache();
    shaders = core.shaders();
    secondaryRenderFlag = &core.secondaryRender;
    gfx::Caps caps;
    // Without a device, or when the caps query fails, alphaGreaterEqual keeps the value it had.
    if (gfx::Device* d = core.device().device(); d && !gfx::failed(d->getDeviceCaps(caps)))
        alphaGreaterEqual = (caps.alphaCmpCaps & gfx::cmpcaps::GreaterEqual) != 0;
    commit = DrawCommit::of<&RenderCore::commitDrawState>(core);
}

MaterialEnvironment& MaterialEnvironment::fallback()
{
    static MaterialEnvironment empty;
    return empty;
}

} // namespace qm
