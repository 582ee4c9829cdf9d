/*
 * Creates textures whose content is computed: allocate picks a size, creates the device texture,
 * and calls the subclass's texelValue for the texels. The flat and cube versions follow the same
 * path and share the format, pool and mip settings of the base. A texture is stored in the handler
 * only after it was filled, so a failure leaves none behind and a later allocate starts over.
 */
#include "render/proc/ProcTexMap.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/texture/FormatSupport.h"
#include "platform/gfx/texture/TextureFill.h"
#include "platform/gfx/texture/TextureRequirements.h"
#include "render/texture/DeviceTextureCreation.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

// The pool is fixed here from the detail given, whereas sizes are worked out at allocation from
// the registry's detail.
ProcTexMap::ProcTexMap(const char* name, int32_t details)
    : pool_(details == 0 ? gfx::Pool::Managed : gfx::Pool::Default)
{
    setName(name);
}

TexelValue ProcTexMap::texelValue(const float*, const float*) const
{
    // Zero in all four channels, for subclasses that are not filled per texel.
    return {};
}

uint32_t ProcTexMap::powerOfTwoSize(uint32_t requested, int32_t details)
{
    uint32_t size = 1;
    // The upper bound stops the doubling before it wraps to 0, which would never end the loop. A
    // request of 200 gives 256, or 128 at detail 0; requests of 0 and 1 give 1 at either.
    while (size < requested && size < 0x80000000u)
        size *= 2;
    if (details == 0 && size > 1)
        size /= 2;
    return size;
}

uint32_t ProcTexMap::fillableUsage() const
{
    // The maps are filled by locking, which a default-pool texture allows only when dynamic.
    return pool_ == gfx::Pool::Default ? usage_ | gfx::usage::Dynamic : usage_;
}

int32_t ProcTexMap::details() const
{
    // Outside a registry the detail counts as 2, so sizes are not halved.
    return registry() ? registry()->environment().details : 2;
}

Proc2DTexMap::Proc2DTexMap(const char* name, int32_t details, uint32_t width, uint32_t height, gfx::Format format)
    : ProcTexMap(name, details), requestedWidth_(width), requestedHeight_(height)
{
    format_ = format;
}

bool Proc2DTexMap::allocate()
{
    if (texture())
        return true;
    actualWidth_ = powerOfTwoSize(requestedWidth_, details());
    actualHeight_ = powerOfTwoSize(requestedHeight_, details());
    // Copies, since the creation call may change them to suit the device; format_ and pool_ keep
    // the values asked for.
    uint32_t w = actualWidth_, h = actualHeight_, levels = mipLevels_;
    gfx::Format format = format_;
    gfx::Pool pool = pool_;
    gfx::Ref<gfx::Texture> made = createDeviceTexture(registry(), name(), w, h, levels, fillableUsage(), format, pool);
    if (!made)
        return false;
    // Must be stored before the fill: texelValue may read the actual size, as ProcSpecularNHxKMap
    // does for its width.
    actualWidth_ = w;
    actualHeight_ = h;
    const gfx::Result filled = gfx::TextureFill::fillTexture(*made, [this](const float c[2], const float s[2]) {
        const TexelValue t = texelValue(c, s);
        return gfx::ColorValue{t.x, t.y, t.z, t.w};
    });
    if (gfx::failed(filled))
        return false;
    texture_ = std::move(made);
    return true;
}

ProcCubeTexMap::ProcCubeTexMap(const char* name, int32_t details, uint32_t edge)
    : ProcTexMap(name, details), requestedEdge_(edge)
{
}

bool ProcCubeTexMap::allocate()
{
    if (texture())
        return true;
    TextureRegistry* r = registry();
    if (!r || !r->environment().device)
        return false;
    gfx::Device& device = *r->environment().device;
    // Stands in when the environment has no format table, so the check below always has one to
    // consult.
    static const gfx::FormatSupport everything;
    const gfx::FormatSupport& formats = r->environment().formats ? *r->environment().formats : everything;
    uint32_t edge = powerOfTwoSize(requestedEdge_, details());
    uint32_t levels = mipLevels_;
    gfx::Format format = format_;
    // Adjusts edge, levels and format in place; the creation below has to use these values, not
    // the members.
    if (gfx::failed(gfx::TextureRequirements::checkCube(device, formats, &edge, &levels, fillableUsage(), &format, pool_)))
        return Log::error("ProcCubeTexMap: Can't find valid cube texture format.\n");
    gfx::Ref<gfx::CubeTexture> cube;
    if (gfx::failed(device.createCubeTexture(edge, levels, fillableUsage(), format, pool_, cube)) || !cube)
        return Log::info("ProcCubeTexMap: Can't create cube texture\n"), false;
    actualEdge_ = edge;
    const gfx::Result filled =
        gfx::TextureFill::fillCubeTexture(*cube, [this](const gfx::Vector3& d, const gfx::Vector3& s) {
            const float direction[3] = {d.x, d.y, d.z};
            const float size[3] = {s.x, s.y, s.z};
            const TexelValue t = texelValue(direction, size);
            return gfx::ColorValue{t.x, t.y, t.z, t.w};
        });
    if (gfx::failed(filled))
        return false;
    texture_ = std::move(cube);
    return true;
}

} // namespace qm
