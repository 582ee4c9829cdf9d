/*
 * Gives render targets their common life: making the texture, opening it for drawing and closing
 * it again. create tries the requested size, frees cached textures once and then shrinks the
 * request until the device accepts it. Drawing goes between a successful begin and end, which
 * share the current surface and a renderer kept from frame to frame. The renderer matches one size
 * and format, so create drops it before making a new texture.
 */
#include "render/proc/ProcRenderTarget.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/texture/FormatSupport.h"
#include "platform/gfx/texture/RenderToSurface.h"
#include "platform/gfx/texture/TextureRequirements.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/proc/RenderTargetContext.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

namespace {

// Counts every try, including the repeat at the same size after unloading. A 2048-pixel square can
// thus fall to 64 when textures were unloaded, or to 32 when none were.
constexpr int kCreateAttempts = 7;

// Halves both sides; false (with the message) when either falls below 8.
bool reduce(const char* name, uint32_t& width, uint32_t& height)
{
    // The sides are halved before the test, so 16 becomes 8 and passes, while 15 becomes 7 and
    // ends the attempts.
    width /= 2;
    height /= 2;
    if (width < 8 || height < 8) {
        Log::info("Can't reduce image [%s] more", name);
        return false;
    }
    Log::info("Reduce image [%s] size to %ix%i", name, int(width), int(height));
    return true;
}

} // namespace

ProcRenderTarget::ProcRenderTarget(const char* name, RenderTargetContext& context, int32_t details)
    : ProcTexMap(name, details), context_(context)
{
    mipLevels_ = 1;
}

ProcRenderTarget::~ProcRenderTarget() = default;

// Direct3D render targets must live in the default pool, so the pool is forced here whatever was
// set before.
bool ProcRenderTarget::createInDefaultPool()
{
    pool_ = gfx::Pool::Default;
    dynamic_ = false;
    mipLevels_ = 1;
    if (!create())
        return Log::error("Cant allocate procedure texture [%s]", name());
    return true;
}

gfx::Device* ProcRenderTarget::device() const
{
    return registry() ? registry()->environment().device : nullptr;
}

bool ProcRenderTarget::backBuffer(gfx::SurfaceDesc& out) const
{
    gfx::Device* d = device();
    gfx::Surface* back = nullptr;
    if (!d || gfx::failed(d->getBackBuffer(0, 0, back)) || !back)
        return false;
    out = back->desc();
    return true;
}

void ProcRenderTarget::releaseRenderer()
{
    renderer_.reset();
}

void ProcRenderTarget::releaseExtra()
{
    surface_ = nullptr;
    releaseRenderer();
}

// With out given, the new texture goes to the caller and the handler's own stays in place; the
// requested size and format are updated in both cases.
bool ProcRenderTarget::create(gfx::Ref<gfx::Texture>* out)
{
    releaseRenderer();
    gfx::Device* d = device();
    if (!d)
        return false;
    const uint32_t usage = dynamic_ ? usage_ | gfx::usage::Dynamic : usage_;
    static const gfx::FormatSupport everything;
    const TextureEnvironment& env = registry()->environment();
    uint32_t width = requestedWidth_, height = requestedHeight_, levels = mipLevels_;
    gfx::Format format = format_;
    if (gfx::failed(gfx::TextureRequirements::check(*d, env.formats ? *env.formats : everything, &width, &height,
                                                    &levels, usage, &format, pool_)))
        return Log::error("Proc2DTexMap: Can't find valid texture format (W=%i H=%i, F=%08X).", int(width),
                          int(height), unsigned(format));
    gfx::Ref<gfx::Texture> made;
    gfx::Result last = gfx::Result::Fail;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        last = d->createTexture(width, height, levels, usage, format, pool_, made);
        if (gfx::succeeded(last) && made)
            break;
        made.reset();
        // Unloading is tried after the first failure only. If it freed something, the same size
        // gets another chance before quality is given up.
        if (attempt == 0 && registry()->unloadUnreferenced()) {
            Log::info("Failed allocate image [%s] %ix%i. Unload all cached textures", name(), int(width), int(height));
            continue;
        }
        if (!reduce(name(), width, height))
            break;
    }
    if (!made)
        return Log::systemError("Cannot allocate texture [%s]. Reason: [%s]", name(), gfx::resultName(last));
    gfx::SurfaceDesc level;
    if (gfx::succeeded(made->getLevelDesc(0, level))) {
        // Later steps take the requested size as the real one: begin sizes the renderer with it. A
        // reduced size therefore also becomes the request for the next creation.
        requestedWidth_ = level.width;
        requestedHeight_ = level.height;
    }
    format_ = format;
    if (out)
        *out = std::move(made);
    else
        texture_ = std::move(made);
    return true;
}

// Returns true with a scene open that end must close. On false no scene is open, so the caller
// must not draw or call end.
bool ProcRenderTarget::begin(bool clear)
{
    gfx::Device* d = device();
    if (!d)
        return false;
    auto* texture = static_cast<gfx::Texture*>(texture_.get());
    if (!texture)
        return Log::error("First allocate render target texture, then render");
    gfx::Result r;
    // Waits for as long as the device says it is still drawing.
    do {
        r = texture->getSurfaceLevel(0, surface_);
    } while (r == gfx::Result::WasStillDrawing);
    if (gfx::failed(r) || !surface_) {
        surface_ = nullptr;
        return false;
    }
    const gfx::Format depthFormat = context_.core().device().presentParameters().autoDepthStencilFormat;
    // Made on the first begin after a creation or release and reused after that.
    if (!renderer_ && gfx::failed(gfx::RenderToSurface::create(*d, requestedWidth_, requestedHeight_, format_, depth_,
                                                               depthFormat, renderer_))) {
        surface_ = nullptr;
        return false;
    }
    if (gfx::failed(renderer_->beginScene(surface_, nullptr))) {
        surface_ = nullptr;
        return false;
    }
    if (clear) {
        // The depth clear is asked for only when the renderer has a depth buffer, since Direct3D
        // fails a depth clear without one.
        const uint32_t flags = gfx::clearflag::Target | (depth_ ? gfx::clearflag::ZBuffer : 0u);
        d->clear({}, flags, ownClearColor_ ? clearColor_ : context_.clearColor(), 1.0f, 0);
    }
    if (depth_)
        context_.resetGammaRamp();
    return true;
}

bool ProcRenderTarget::end()
{
    if (!renderer_) {
        surface_ = nullptr;
        return false;
    }
    // The surface is let go even when closing the scene fails, so the next begin starts afresh.
    const bool ended = gfx::succeeded(renderer_->endScene(endFilter_));
    surface_ = nullptr;
    return ended;
}

// Defined beside the render targets, the only handlers that take a shared texture.
void DXTextureHandler::shareInto(const DXTextureHandler& source, ProcRenderTarget& target, bool keepOwn)
{
    // Size and format are handed over in each case, so a target that keeps its own texture can
    // still be made to match.
    target.setRequestedSize(source.width(), source.height());
    target.setMapFormat(gfx::Format(source.format()));
    // Both handlers then refer to one texture, and drawing into the target changes what the source
    // shows. A target that already has a texture keeps it.
    if (!keepOwn && !target.texture())
        static_cast<DXTextureHandler&>(target).texture_ = source.texture_;
}

} // namespace qm
