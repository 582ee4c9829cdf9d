/*
 * Draws the objects over a ground rectangle from above into a texture and can copy the result to
 * an image in system memory. setMap chooses the rectangle, render makes the texture if needed and
 * draws the render list's rain passes with an orthographic projection, and capture reads back what
 * the last render left. So the order is setMap, render, capture.
 */
#include "render/proc/ProcRainMap.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "render/DeviceStateCache.h"
#include "render/RenderCore.h"
#include "render/proc/RenderTargetContext.h"
#include "render/image/ImageBuffer.h"
#include "render/shader/ShaderSet.h"
#include "platform/gfx/texture/TextureTypes.h"

#include <cstring>

namespace qm {

ProcRainMap::ProcRainMap(RenderTargetContext& context, int32_t details)
    : ProcRenderTarget("procrainmap", context, details)
{
    requestedWidth_ = 2048;
    requestedHeight_ = 2048;
    format_ = gfx::Format::A8R8G8B8;
    pool_ = gfx::Pool::Default;
    dynamic_ = true;
    depth_ = true;
    endFilter_ = gfx::texfilter::Linear;
    // Alpha 0 marks the texels nothing was drawn on.
    clearColor_ = 0;
    ownClearColor_ = true;
}

// Only stores the values; the drawn map changes at the next render. Both sizes must be non-zero,
// because projection divides by them.
void ProcRainMap::setMap(float originX, float originZ, float sizeX, float sizeZ, int32_t value)
{
    originX_ = originX;
    originZ_ = originZ;
    sizeX_ = sizeX;
    sizeZ_ = sizeZ;
    value_ = value;
}

gfx::Matrix ProcRainMap::projection() const
{
    // Row vectors are used, so the offsets sit in the last row. With origin x 100 and size 200, x
    // = 200 maps to 2 - 1 = 1 and x = 0 to -1. Depth 0..1 covers heights from 1000 down to -1000,
    // so higher objects are nearer.
    gfx::Matrix m;
    m.m[0][0] = 2.0f / sizeX_;
    m.m[3][0] = -2.0f * originX_ / sizeX_;
    m.m[2][1] = -2.0f / sizeZ_;
    m.m[3][1] = 2.0f * originZ_ / sizeZ_;
    m.m[1][2] = -0.0005f;
    m.m[3][2] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

bool ProcRainMap::render()
{
    if (!device())
        return false;
    if (!texture()) {
        usage_ = gfx::usage::RenderTarget;
        format_ = gfx::Format::A8R8G8B8;
        dynamic_ = true;
        mipLevels_ = 1;
        if (!create())
            return false;
    }
    if (!begin(true))
        return true;
    RenderCore& core = context_.core();
    const gfx::Matrix identity = gfx::Matrix::identity(), project = projection();
    if (ShaderSet* shaders = core.shaders()) {
        shaders->resetFrame();
        ShaderEngineValues& v = shaders->engineValues();
        // The view is the identity because the projection takes world coordinates directly. The
        // same matrices go to the shader values and to the device transforms below, so shader and
        // fixed-function drawing agree.
        v.view = identity;
        v.viewInverse = identity;
        v.projection = project;
        v.viewProjection = project;
    }
    core.stateCache().setTransform(DeviceStateCache::VIEW, &identity);
    core.stateCache().setTransform(DeviceStateCache::PROJECTION, &project);
    RenderList& list = core.renderList();
    list.collectAll();
    list.renderRainMapPass(2, originX_, originZ_, value_);
    list.renderRainMapPass(1, originX_, originZ_, value_);
    end();
    return true;
}

namespace {

// A device that never finishes drawing would hold the read-back for ever.
constexpr int32_t kStillDrawingTries = 1000;

// Copies all rows in one block, which is only right when the rows have no padding: a width of 2048
// needs a pitch of exactly 8192 bytes. With another pitch the image is not resized or written, and
// the surface is unlocked either way.
bool copyRows(gfx::Surface& copy, uint32_t width, uint32_t height, ImageBuffer& image)
{
    gfx::LockedRect locked;
    const gfx::Result r = copy.lockRect(locked, nullptr, gfx::lock::ReadOnly);
    if (r == gfx::Result::InvalidCall) {
        image.freePixels();
        return Log::error("Can't lock render surface");
    }
    if (gfx::failed(r) || !locked.bits)
        return Log::error("Can't lock render surface");
    const bool fits = locked.pitch == int32_t(width * 4);
    if (fits) {
        image.setSize(true, int32_t(height), int32_t(width));
        std::memcpy(image.pixels(), locked.bits, size_t(width) * 4u * height);
    }
    copy.unlockRect();
    return fits || Log::error("Rain map render tracer: Invalid pitch in image");
}

} // namespace

bool ProcRainMap::capture(ImageBuffer& image)
{
    gfx::Device* d = device();
    auto* map = static_cast<gfx::Texture*>(texture());
    gfx::Surface* level = nullptr;
    if (!d || !map || gfx::failed(map->getSurfaceLevel(0, level)) || !level)
        return Log::error("Can't get rain map surface");
    const gfx::SurfaceDesc desc = level->desc();
    // A render target in the default pool cannot be locked for reading, so its pixels first go to
    // a system-memory surface of the same size and format.
    gfx::Ref<gfx::Surface> copy;
    if (gfx::failed(d->createOffscreenPlainSurface(desc.width, desc.height, gfx::Format::A8R8G8B8, gfx::Pool::SystemMem,
                                                   copy)) ||
        !copy)
        return Log::error("Can't get rain map surface");
    gfx::Result r = gfx::Result::WasStillDrawing;
    // Repeats only while the device reports that it is still drawing; another result ends the loop
    // at once.
    for (int32_t tries = 0; r == gfx::Result::WasStillDrawing && tries < kStillDrawingTries; ++tries)
        r = d->getRenderTargetData(level, copy.get());
    if (gfx::failed(r))
        return Log::error("Can't get rain map surface");
    return copyRows(*copy, desc.width, desc.height, image);
}

} // namespace qm
