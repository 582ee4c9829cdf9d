/*
 * Draws the scene's depth into a colour texture through a callback held by the context. The
 * texture is made on the first render with a scene, sized from the back buffer, and each render
 * then clears, draws and closes the target.
 */
#include "render/proc/ProcDeph.h"

#include "core/log/Log.h"
#include "core/math/SaturatingCast.h"
#include "platform/gfx/texture/TextureTypes.h"
#include "render/RenderCore.h"
#include "render/proc/RenderTargetContext.h"

#include <algorithm>

namespace qm {

ProcDeph::ProcDeph(RenderTargetContext& context, int32_t details) : ProcRenderTarget("procdepth", context, details)
{
    depth_ = true;
    ownClearColor_ = true;
    endFilter_ = gfx::texfilter::None;
}

bool ProcDeph::allocate()
{
    if (texture())
        return Log::error("Can't twice allocate %s texture", name());
    gfx::SurfaceDesc back;
    if (!backBuffer(back))
        return Log::error("Cant allocate procedure texture [%s]", name());
    requestedWidth_ = back.width;
    requestedHeight_ = back.height;
    usage_ = gfx::usage::RenderTarget;
    format_ = gfx::Format::A8R8G8B8;
    return createInDefaultPool();
}

// The clear colour is the depth the far plane stands for: the fourth depth-of-field value.
bool ProcDeph::render()
{
    if (!context_.view().scene)
        return false;
    if (!texture() && !allocate())
        return false;
    // One byte fills all four channels, so 0x80 gives 0x80808080. Without the draw callback the
    // target keeps this colour everywhere.
    const uint32_t c = unitByte(context_.sceneRenderSettings[4]);
    setOwnClearColor(c << 24 | c << 16 | c << 8 | c);
    if (!begin(true))
        return false;
    if (context_.drawDepthOfFieldDepth)
        context_.drawDepthOfFieldDepth();
    end();
    return true;
}

} // namespace qm
