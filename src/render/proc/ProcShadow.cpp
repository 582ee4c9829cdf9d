/*
 * Draws the shadow casters into an alpha-only texture, at most once per request. A request is
 * armed from outside and used up by allocate, which calls renderCasters; that makes the target
 * through createTarget if there is none and then draws through renderer_. The texture and
 * renderer_ belong together, and busy_ keeps a draw in progress from starting another.
 */
#include "render/proc/ProcShadow.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/texture/RenderToSurface.h"
#include "platform/gfx/texture/TextureTypes.h"
#include "render/RenderSettings.h"
#include "render/proc/RenderTargetContext.h"
#include "render/texture/DeviceTextureCreation.h"
#include "render/texture/TextureRegistry.h"

#include <algorithm>

namespace qm {

namespace {

// A quarter of the side, but at least 32.
uint32_t shrink(uint32_t side)
{
    // For example 512 becomes 384, 100 becomes 68 and 32 becomes 0. Answering 0 instead of
    // wrapping below it lets the loop in createTarget end.
    const uint32_t step = std::max(side / 4, 32u);
    return side > step ? side - step : 0;
}

} // namespace

ProcShadow::ProcShadow(RenderTargetContext& context, int32_t details)
    : Proc2DTexMap("procshadow", details, 0, 0, gfx::Format::A8), context_(context)
{
    mipLevels_ = 1;
}

ProcShadow::~ProcShadow() = default;

void ProcShadow::releaseExtra()
{
    // The renderer was built for the size and format of the texture being released, so it can't be
    // kept for the next one.
    renderer_.reset();
    request_ = false;
    busy_ = false;
}

bool ProcShadow::allocate()
{
    if (busy_ || !request_)
        return true;
    // Cleared before the draw, so a request made while the casters are drawn survives for the next
    // call. It also means a failed draw is not repeated until request() is called again.
    request_ = false;
    return renderCasters();
}

// Steps down by quarters to the configured minimum; a minimum of 0 or below would let the
// sides wrap, so the steps end below 8 at the least.
bool ProcShadow::createTarget()
{
    usage_ = gfx::usage::RenderTarget;
    format_ = gfx::Format::A8;
    const uint32_t minimum = uint32_t(std::max(renderSettings().shadow_texture_min_size, 8));
    uint32_t w = requestedWidth_, h = requestedHeight_;
    while (w >= minimum && h >= minimum) {
        // Fresh copies for each try, because the creation call may adjust them; the members take
        // the adjusted values only on success.
        uint32_t width = w, height = h, levels = 1;
        gfx::Format format = format_;
        gfx::Pool pool = pool_;
        gfx::Ref<gfx::Texture> made = createDeviceTexture(registry(), name(), width, height, levels, usage_, format, pool);
        if (made) {
            actualWidth_ = width;
            actualHeight_ = height;
            format_ = format;
            texture_ = std::move(made);
            break;
        }
        w = shrink(w);
        h = shrink(h);
        if (w >= minimum && h >= minimum)
            Log::systemError("Fail to allocate shadow casters texture. Try downgrade to [%ix%i]", int(w), int(h));
    }
    if (!texture())
        return Log::systemError("Fail to allocate shadow casters texture [%ix%i]", int(w), int(h));
    if (registry()->environment().resourceLog)
        Log::systemInfo("Allocated shadow texture [%ix%i]", int(actualWidth_), int(actualHeight_));
    // Uses the size and format really obtained, without a depth buffer. The result is not read
    // here: renderCasters tests renderer_ before it draws.
    gfx::RenderToSurface::create(*registry()->environment().device, actualWidth_, actualHeight_, format_, false,
                                 gfx::Format::D16, renderer_);
    return true;
}

bool ProcShadow::renderCasters()
{
    if (busy_)
        return false;
    // A failure here leaves the target free, so that a later frame tries again.
    gfx::Device* device = registry() ? registry()->environment().device : nullptr;
    if (!device)
        return false;
    if (!texture() && !createTarget())
        return false;
    if (!renderer_)
        return Log::error("Can't create render interface to shadow casters texture");
    gfx::Surface* level = nullptr;
    if (gfx::failed(static_cast<gfx::Texture*>(texture())->getSurfaceLevel(0, level)) || !level ||
        gfx::failed(renderer_->beginScene(level, nullptr)))
        return false;
    // Set only after beginScene succeeded, so none of the early returns can leave the handler
    // marked busy.
    busy_ = true;
    // Colour 0 gives zero alpha wherever no caster is drawn; only the colour target is cleared, as
    // there is no depth buffer.
    device->clear({}, gfx::clearflag::Target, 0, 1.0f, 0);
    if (context_.renderShadowCasters)
        context_.renderShadowCasters();
    renderer_->endScene(gfx::texfilter::Box);
    busy_ = false;
    return true;
}

} // namespace qm
