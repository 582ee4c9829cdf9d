/*
 * Renders the scene mirrored about a plane into a texture, at most once for each request. The
 * camera stores the plane and raises the request; allocate then acts as the entry point, takes the
 * request down and renders. The target and its renderer are made on first use and kept for later
 * frames. The busy flag stops the view being drawn from starting another reflection.
 */
#include "render/proc/ProcMirror.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/texture/RenderToSurface.h"
#include "platform/gfx/texture/TextureTypes.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/proc/RenderTargetContext.h"
#include "render/texture/DeviceTextureCreation.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

// The zero size and unknown format are filled in by createTarget, from the back buffer.
ProcMirror::ProcMirror(RenderTargetContext& context, int32_t details)
    : Proc2DTexMap("procmirror", details, 0, 0, gfx::Format::Unknown), context_(context)
{
    mipLevels_ = 1;
}

// Defined here because the header only forward declares RenderToSurface, and destroying the
// unique_ptr needs the full type.
ProcMirror::~ProcMirror() = default;

// The plane is copied as given, with no normalising, and stays in force until the next call.
void ProcMirror::setMirrorPlane(const float point[3], const float normal[3])
{
    for (int i = 0; i < 3; ++i) {
        point_[i] = point[i];
        normal_[i] = normal[i];
    }
    request_ = true;
}

void ProcMirror::releaseExtra()
{
    renderer_.reset();
    busy_ = false;
    request_ = false;
}

bool ProcMirror::allocate()
{
    // Reached when the view drawn by render asks for this same texture.
    if (busy_)
        return false;
    if (!request_)
        return true;
    // Taken down before rendering, so a failed attempt is not repeated until the camera asks
    // again.
    request_ = false;
    return render();
}

// The back buffer's format and size, halved below detail level 2, without rounding.
bool ProcMirror::createTarget()
{
    gfx::Device* device = registry() ? registry()->environment().device : nullptr;
    gfx::Surface* back = nullptr;
    if (!device || gfx::failed(device->getBackBuffer(0, 0, back)) || !back)
        return false;
    const gfx::SurfaceDesc b = back->desc();
    // At detail level 1 a 1366 by 769 back buffer gives 683 by 384.
    const bool half = details() < 2;
    uint32_t w = half ? b.width / 2 : b.width, h = half ? b.height / 2 : b.height, levels = 1;
    gfx::Format format = b.format;
    gfx::Pool pool = pool_;
    usage_ = gfx::usage::RenderTarget;
    gfx::Ref<gfx::Texture> made = createDeviceTexture(registry(), name(), w, h, levels, usage_, format, pool);
    if (!made)
        return false;
    actualWidth_ = w;
    actualHeight_ = h;
    format_ = format;
    texture_ = std::move(made);
    return true;
}

bool ProcMirror::render()
{
    busy_ = true;
    gfx::Device* device = registry() ? registry()->environment().device : nullptr;
    if (!device)
        return false;
    if (!texture() && !createTarget())
        return false;
    const gfx::Format depthFormat = context_.core().device().presentParameters().autoDepthStencilFormat;
    // The renderer is tied to the target's size and format; releaseExtra drops it so that the next
    // render makes a new one.
    if (!renderer_ && gfx::failed(gfx::RenderToSurface::create(*device, actualWidth_, actualHeight_, format_, true,
                                                               depthFormat, renderer_)))
        return false;
    gfx::Surface* level = nullptr;
    if (gfx::failed(static_cast<gfx::Texture*>(texture())->getSurfaceLevel(0, level)) || !level ||
        gfx::failed(renderer_->beginScene(level, nullptr)))
        return false;
    device->clear({}, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0, 1.0f, 0);
    context_.resetGammaRamp();
    if (context_.captureFrameStep)
        context_.captureFrameStep();
    // Without a scene the result is the cleared target, and the render still counts as done. With
    // one, the camera is restored right after the view, so the reflection does not leak into the
    // main picture.
    if (context_.view().scene) {
        if (context_.reflectCamera)
            context_.reflectCamera(point_, normal_);
        context_.drawView();
        if (context_.restoreCamera)
            context_.restoreCamera();
    }
    renderer_->endScene(gfx::texfilter::Linear);
    busy_ = false;
    return true;
}

} // namespace qm
