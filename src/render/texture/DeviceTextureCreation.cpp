/*
 * Creates device textures that the program fills, and names formats and pools for messages. The
 * request is first fitted to the device's limits and formats, then tried repeatedly with a cheaper
 * variant after each failure. Since the changes are written back to the caller's variables, a
 * caller that needs an exact size must compare them afterwards.
 */
#include "render/texture/DeviceTextureCreation.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/texture/FormatSupport.h"
#include "platform/gfx/texture/TextureRequirements.h"
#include "render/texture/TextureRegistry.h"

#include <cstring>
#include <string>

namespace qm {

namespace {

const gfx::FormatSupport& formatsOf(const TextureEnvironment& env)
{
    // One shared default set stands in when the environment names no formats.
    static const gfx::FormatSupport everything;
    return env.formats ? *env.formats : everything;
}

// Halves both sides; false (with the message) when either falls below 8.
bool reduce(const char* name, uint32_t& width, uint32_t& height)
{
    // Both sides must pass: 64x16 becomes 32x8, but the next call gives 16x4 and fails. The halved
    // values are written even then.
    width /= 2;
    height /= 2;
    if (width < 8 || height < 8) {
        Log::info("Can't reduce image [%s] more than %ix%i", name, int(width), int(height));
        return false;
    }
    Log::info("Reduce image [%s] size to %ix%i", name, int(width), int(height));
    return true;
}

} // namespace

const char* formatConstantName(gfx::Format format)
{
    const char* name = gfx::formatName(format);
    if (!name || std::strcmp(name, "?") == 0)
        return "Unknown Format";
    // The returned pointer is good only until the next call on the same thread, which overwrites
    // the text.
    static thread_local std::string text;
    text = std::strncmp(name, "D3DFMT_", 7) == 0 ? name : std::string("D3DFMT_") + name;
    return text.c_str();
}

const char* poolConstantName(gfx::Pool pool)
{
    switch (pool) {
    case gfx::Pool::Default: return "D3DPOOL_DEFAULT";
    case gfx::Pool::Managed: return "D3DPOOL_MANAGED";
    case gfx::Pool::SystemMem: return "D3DPOOL_SYSTEMMEM";
    case gfx::Pool::Scratch: return "D3DPOOL_SCRATCH";
    }
    return "Unknown Pool";
}

gfx::Ref<gfx::Texture> createDeviceTexture(TextureRegistry* registry, const char* name, uint32_t& width,
                                                  uint32_t& height, uint32_t& levels, uint32_t usage,
                                                  gfx::Format& format, gfx::Pool& pool)
{
    if (!registry || !registry->environment().device)
        return nullptr;
    gfx::Device& device = *registry->environment().device;
    const gfx::FormatSupport& formats = formatsOf(registry->environment());
    if (gfx::failed(gfx::TextureRequirements::check(device, formats, &width, &height, &levels, usage, &format, pool))) {
        Log::error("ProcTexMap: Can't find valid texture [%s] format (W=%i H=%i, %s in %s).", name, int(width),
                   int(height), formatConstantName(format), poolConstantName(pool));
        return nullptr;
    }
    const bool renderTarget = (usage & gfx::usage::RenderTarget) != 0;
    gfx::Result last = gfx::Result::Fail;
    // A managed 256x256 request with nothing to unload is tried at 256, 128 and 64, then at 64 in
    // system memory, then at 32.
    for (int attempt = 0; attempt < 7; ++attempt) {
        gfx::Ref<gfx::Texture> texture;
        last = device.createTexture(width, height, levels, usage, format, pool, texture);
        if (gfx::succeeded(last) && texture)
            return texture;
        // A separate step lets the first failure move on to the next remedy in the same pass when
        // no cached texture could be freed.
        int step = attempt;
        if (step == 0) {
            if (registry->unloadUnreferenced()) {
                Log::info("Failed allocate image [%s] %ix%i. Unload all cached textures", name, int(width),
                          int(height));
                // Memory was freed, so the same request is tried again unchanged.
                continue;
            }
            step = 1;
        }
        if (step == 1) {
            if (renderTarget || pool == gfx::Pool::Managed) {
                if (!reduce(name, width, height))
                    break;
                // Skips the pass that follows a pool change, as the size has just been halved.
                attempt = 2; // continues from 3
            } else {
                pool = gfx::Pool::Managed;
                Log::info("Change image [%s] pool to MANAGED", name);
            }
        } else if (step == 4) {
            // Direct3D 9 render targets must stay in the default pool, so they are just tried
            // again.
            if (!renderTarget) {
                pool = gfx::Pool::SystemMem;
                Log::info("Change image [%s] pool to SYSMEM", name);
            }
        } else if (!reduce(name, width, height)) {
            break;
        }
    }
    Log::systemError("Cannot allocate texture [%s]. Reason: [%s]", name, gfx::resultName(last));
    return nullptr;
}

} // namespace qm
