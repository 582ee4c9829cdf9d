/*
 * Draws the current camera view into a texture that the first capture creates and later ones
 * redraw, since allocate leads straight to capture.
 */
#include "render/proc/ProcScreenShot.h"

#include "platform/gfx/texture/TextureTypes.h"
#include "render/RenderCore.h"
#include "render/proc/RenderTargetContext.h"

namespace qm {

ProcScreenShot::ProcScreenShot(RenderTargetContext& context, int32_t details, const char* name)
    : ProcRenderTarget(name, context, details)
{
    requestedWidth_ = 1;
    requestedHeight_ = 1;
    pool_ = gfx::Pool::Managed;
    depth_ = true;
    dynamic_ = true;
    endFilter_ = gfx::texfilter::Linear;
}

bool ProcScreenShot::capture()
{
    if (!device())
        return false;
    if (!texture()) {
        gfx::SurfaceDesc back;
        if (!backBuffer(back))
            return false;
        // Replaces the constructor's 1 by 1 request and managed pool, as a render target must live
        // in the default pool. The format follows the back buffer.
        usage_ = gfx::usage::RenderTarget;
        pool_ = gfx::Pool::Default;
        format_ = back.format;
        requestedWidth_ = 640;
        requestedHeight_ = 480;
        mipLevels_ = 1;
        dynamic_ = false;
        if (!create())
            return false;
    }
    if (!begin(true))
        return true;
    // With no scene, begin and end still run, so the target is cleared and not drawn.
    if (context_.view().scene) {
        if (context_.captureFrameStep)
            context_.captureFrameStep();
        context_.drawView();
    }
    end();
    return true;
}

} // namespace qm
