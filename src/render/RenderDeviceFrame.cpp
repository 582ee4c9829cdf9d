// The render device's frame operations: scenes, present, viewport, clip plane.
#include "render/RenderDevice.h"

#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"

#include <span>

namespace qm {

bool RenderDevice::beginFrame()
{
    // Every step here depends on the one before it: no scene is opened without a usable device,
    // and the gamma ramp is handed over only once the viewport is set.
    if (!checkDevice())
        return false;
    if (gfx::failed(device_->beginScene()))
        return false;
    // Clears the whole back buffer and leaves the fitted viewport set for the drawing that
    // follows.
    if (!setViewport(true))
        return false;
    device_->setGammaRamp(0, gfx::gammaflag::Calibrate, gammaRamp_);
    return true;
}

bool RenderDevice::endSceneForPostEffects()
{
    if (!checkDevice())
        return false;
    return gfx::succeeded(device_->endScene());
}

bool RenderDevice::beginAfterPostEffects()
{
    if (!checkDevice())
        return false;
    // No clear this time, because the picture drawn so far must survive; only the viewport is put
    // back.
    if (!setViewport(false))
        return false;
    return gfx::succeeded(device_->beginScene());
}

bool RenderDevice::endSceneAndPresent()
{
    if (!checkDevice()) {
        if (pacing_)
            pacer_.wait(0);
        return false;
    }
    if (gfx::failed(device_->endScene()))
        return false;
    const gfx::Rect source{0, 0, int32_t(present_.backBufferWidth), int32_t(present_.backBufferHeight)};
    // Only the Copy swap effect, which windowed mode uses, gets a source rectangle; otherwise null
    // is passed.
    const bool copy = present_.swapEffect == gfx::SwapEffect::Copy;
    const gfx::Result r = device_->present(copy ? &source : nullptr, nullptr);
    if (gfx::succeeded(r))
        shots_.afterPresent(*device_, present_.backBufferWidth, present_.backBufferHeight, present_.backBufferFormat);
    // Windowed mode stores a refresh rate of 0, so the desktop's frequency takes its place.
    const uint32_t rate = FramePacer::pacedRate(present_.presentationInterval, present_.fullScreenRefreshRateInHz
                                                                                ? present_.fullScreenRefreshRateInHz
                                                                                : desktopFrequency_);
    if (pacing_ && rate)
        pacer_.wait(rate);
    // A failed present does not by itself fail the frame: the answer is then whether the device
    // check passes.
    return gfx::succeeded(r) ? true : checkDevice();
}

gfx::Viewport RenderDevice::fitViewportToAspect(uint32_t width, uint32_t height)
{
    // Largest centred 5:4 area. 1920x1080 is wider, so x = (1920 - 1350) / 2 = 285 and the width
    // is 1350; 1000x1000 is taller, so y = 100 and the height is 800.
    gfx::Viewport v{0, 0, width, height, 0.0f, 1.0f};
    const float w = float(width);
    const float h = float(height);
    if (w / h == 1.25f)
        return v;
    if (w / h > 1.25f) {
        v.x = uint32_t((w - 1.25f * h) * 0.5f);
        v.width = uint32_t(1.25f * h);
    } else {
        v.y = uint32_t((h - 0.8f * w) * 0.5f);
        v.height = uint32_t(0.8f * w);
    }
    return v;
}

bool RenderDevice::setViewport(bool clear)
{
    if (!device_)
        return false;
    const gfx::Viewport whole{0, 0, present_.backBufferWidth, present_.backBufferHeight, 0.0f, 1.0f};
    // The full viewport has to be set before the clear, which is bounded by it; otherwise the bars
    // beside the fitted area would keep old pixels.
    device_->setViewport(whole);
    if (clear
        && gfx::failed(device_->clear({}, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0, 1.0f, 0)))
        return false;
    return gfx::succeeded(device_->setViewport(fitViewportToAspect(whole.width, whole.height)));
}

bool RenderDevice::setClipPlane(const float* plane)
{
    if (!device_)
        return false;
    if (plane)
        device_->setClipPlane(0, plane);
    // A null plane only switches clipping off; the plane set earlier stays in slot 0.
    if (stateCache_)
        stateCache_->setRenderState(DeviceStateCache::CLIPPLANEENABLE, plane ? 1 : 0);
    return true;
}

} // namespace qm
