// Creation of a handler's device texture from an image file held in memory.
#include "render/texture/DXTextureHandler.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/texture/FormatSupport.h"
#include "platform/gfx/texture/TextureLoader.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"

#include <algorithm>
#include <span>

namespace qm {

namespace {

// Ceiling for either side even when the device reports more, and the limit used when the device
// reports 0.
constexpr uint32_t kMaxSide = 2048;
// With details 0 and quality below kHigh, both sides are halved until neither exceeds this.
constexpr uint32_t kDownTo = 1024;

// The options live across creation attempts, so each change made by adapt stays in force for the
// next ones. resized tells the mip filter choice that the image is scaled or filtered on load.
struct Request {
    gfx::TextureLoadOptions options;
    bool resized = false;
};

// The fallback object is static, so the returned reference outlives the call.
const gfx::FormatSupport& formatsOf(const TextureEnvironment& env)
{
    static const gfx::FormatSupport everything;
    return env.formats ? *env.formats : everything;
}

// Fills in size and filters from the image header before the first attempt. The steps run in order
// and later ones overwrite earlier ones, so the mip filter is settled last, once it is known
// whether the image is resized.
void fitImage(const char* name, const gfx::ImageInfo& info, const TextureEnvironment& env, gfx::Device& device,
              uint32_t createFlags, Request& r)
{
    gfx::Caps caps;
    device.getDeviceCaps(caps);
    const uint32_t maxW = std::min(caps.maxTextureWidth ? caps.maxTextureWidth : kMaxSide, kMaxSide);
    const uint32_t maxH = std::min(caps.maxTextureHeight ? caps.maxTextureHeight : kMaxSide, kMaxSide);
    if (createFlags & DXTextureHandler::kCreateLinearImage) {
        r.options.filter = gfx::texfilter::Linear;
        r.resized = true;
    }
    if (info.width > maxW || info.height > maxH) {
        r.options.filter = gfx::texfilter::Linear;
        r.resized = true;
        uint32_t w = info.width, h = info.height;
        // Both sides are halved together to keep the proportions: with a limit of 2048, a 4096 x
        // 1024 image becomes 2048 x 512.
        while ((w > maxW || h > maxH) && w > 1 && h > 1) {
            w /= 2;
            h /= 2;
        }
        r.options.width = w;
        r.options.height = h;
        Log::error("Texture [%s] too big (%ix%i), current hardware support only (%ix%i). Reduce to (%ix%i)", name,
                   int(info.width), int(info.height), int(maxW), int(maxH), int(w), int(h));
    }
    if (env.details == 0) {
        r.options.filter = gfx::texfilter::Linear;
        if (info.mipLevels > 1)
            r.options.mipFilter = gfx::texfilter::Linear;
        if (env.quality < TextureHandle::kHigh) {
            uint32_t w = info.width, h = info.height;
            bool halved = false;
            // A 2048 x 1536 image takes one step to 1024 x 768; one of 1024 x 1024 is left alone
            // and halved stays false, so the size options are not touched.
            while ((w > kDownTo || h > kDownTo) && w > 0 && h > 0) {
                w /= 2;
                h /= 2;
                halved = true;
                Log::info("Downgrade image [%s] size to %ix%i", name, int(w), int(h));
            }
            if (halved) {
                r.options.width = w;
                r.options.height = h;
                r.resized = true;
            }
        }
    }
    // Mip levels of a resized image have to be filtered anew. The kCreateNoMip test comes after
    // this one so that it wins when both flags are given.
    if ((info.mipLevels > 1 && r.resized) || (createFlags & DXTextureHandler::kCreateLinearMip))
        r.options.mipFilter = gfx::texfilter::Linear;
    if (createFlags & DXTextureHandler::kCreateNoMip)
        r.options.mipFilter = gfx::texfilter::None;
}

// One retry step after a failed creation; false stops the attempts.
bool adapt(const char* name, int& attempt, const gfx::ImageInfo* info, TextureRegistry& registry, Request& r)
{
    // The attempt number selects the step: 0 frees cached textures, 1 relaxes the format, 2
    // changes the pool, 3 halves the size, 4 moves to system memory, and later ones halve again.
    // attempt is the caller's loop counter, so writing to it skips steps.
    auto& o = r.options;
    // Halves the requested size, starting from the image's own when none is set yet: 1024 x 512
    // gives 512 x 256. Without header information the size counts as 0, which is below 8, so the
    // attempts stop. A side of 16 may still become 8, but 8 may not become 4.
    auto reduce = [&]() {
        if (o.width == gfx::texdefault::Default)
            o.width = info ? info->width : 0;
        if (o.height == gfx::texdefault::Default)
            o.height = info ? info->height : 0;
        o.width /= 2;
        o.height /= 2;
        // An explicit level count belonged to the larger size, so it is dropped.
        if (o.mipLevels != gfx::texdefault::Default && o.mipLevels > 1)
            o.mipLevels = 0;
        if (o.width < 8 || o.height < 8)
            return Log::info("Can't reduce image [%s] more", name), false;
        Log::info("Reduce image [%s] size to %ix%i", name, int(o.width), int(o.height));
        return true;
    };
    int step = attempt;
    if (step == 0) {
        // When something was unloaded, the same request is repeated unchanged. When nothing was,
        // repeating it would be pointless, so step 1 follows within this call.
        if (registry.unloadUnreferenced()) {
            Log::info("Failed allocate image [%s] %ix%i. Unload all cached textures", name,
                      info ? int(info->width) : 0, info ? int(info->height) : 0);
            return true;
        }
        step = 1;
    }
    switch (step) {
    case 1:
        Log::info("Failed allocate image [%s] %ix%i", name, info ? int(info->width) : 0, info ? int(info->height) : 0);
        o.format = gfx::Format::Unknown;
        if (info && info->mipLevels > 1) {
            o.mipLevels = 0;
            o.mipFilter = gfx::texdefault::Default;
        }
        o.filter = gfx::texdefault::Default;
        Log::info("Adopt image [%s] format to current hardware", name);
        // Coming here straight from attempt 0, the counter moves to 1, so the caller's increment
        // leads to step 2 and not to this step again.
        attempt = std::max(attempt, 1);
        return true;
    case 2:
        // With the pool already managed there is nothing to switch, so the reduction of step 3 is
        // done now; setting the counter to 3 makes the next failure go to step 4.
        if (o.pool == gfx::Pool::Managed) {
            attempt = 3;
            return reduce();
        }
        o.pool = gfx::Pool::Managed;
        Log::info("Change image [%s] pool to MANAGED", name);
        return true;
    case 4:
        o.pool = gfx::Pool::SystemMem;
        Log::info("Change image [%s] pool to SYSMEM", name);
        return true;
    default:
        return reduce();
    }
}

} // namespace

// Cube maps are created in a single try. Flat textures get options from the environment and flags,
// are fitted to the header, and then go through the retry loop with adapt. texture_ is assigned
// only on success.
bool DXTextureHandler::createFromMemory(const uint8_t* data, uint32_t size, uint32_t createFlags)
{
    TextureRegistry* r = registry_;
    if (!r || !r->environment().device)
        return false;
    const TextureEnvironment& env = r->environment();
    gfx::Device& device = *env.device;
    const gfx::FormatSupport& formats = formatsOf(env);
    // Recorded before creation, so it is set even when creation fails.
    dataSize_ = size;
    const std::span<const uint8_t> bytes(data, size);
    if (textureType_ == TextureHandle::kCube) {
        gfx::Ref<gfx::CubeTexture> cube;
        const gfx::Result result = gfx::TextureLoader::createCubeTextureFromFileInMemory(device, formats, bytes, cube);
        if (gfx::failed(result) || !cube)
            return false;
        texture_ = std::move(cube);
        return true;
    }
    // A handler whose type is still kNoType is treated as flat.
    if (textureType_ != TextureHandle::kFlat && textureType_ != kNoType)
        return Log::systemError("Undefined texture type for [%s.dds]", name_);

    Request req;
    auto& o = req.options;
    // Managed textures have no pool to change to in step 2 of adapt, so they reach the size
    // reduction one attempt earlier.
    o.pool = env.details == 0 ? gfx::Pool::Managed : gfx::Pool::Default;
    o.format = gfx::texdefault::FormatFromFile;
    o.filter = gfx::texfilter::None;
    o.mipFilter = gfx::texfilter::None;
    // Compression applies only below or above kHigh, never at it; alpha selects DXT5 instead of
    // DXT1. The uncompressed flag is tested afterwards and therefore overrides this format.
    if (env.quality != TextureHandle::kHigh && (createFlags & kCreateCompress))
        o.format = (createFlags & kCreateAlpha) ? gfx::Format::DXT5 : gfx::Format::DXT1;
    if (createFlags & kCreateUncompressed) {
        if (env.resourceLog)
            Log::resourceInfo("Load texture [%s] uncompressed", name_);
        o.format = (createFlags & kCreateAlpha) ? gfx::Format::A8R8G8B8 : gfx::Format::R8G8B8;
    }
    gfx::ImageInfo info;
    // An unreadable header does not end the work: creation is still tried with the options so far,
    // but nothing is fitted and adapt receives null.
    const bool haveInfo = gfx::succeeded(gfx::TextureLoader::getImageInfoFromFileInMemory(bytes, info));
    if (haveInfo) {
        o.mipLevels = info.mipLevels;
        fitImage(name_, info, env, device, createFlags, req);
    }
    gfx::Result last = gfx::Result::Fail;
    for (int attempt = 0; attempt < 7; ++attempt) {
        gfx::Ref<gfx::Texture> made;
        last = gfx::TextureLoader::createTextureFromFileInMemoryEx(device, formats, bytes, o, nullptr, made);
        // A success code without a texture object counts as a failure too.
        if (gfx::succeeded(last) && made) {
            texture_ = std::move(made);
            return true;
        }
        Log::systemError("Failed allocate texture [%s]: %s", name_, gfx::resultName(last));
        if (!adapt(name_, attempt, haveInfo ? &info : nullptr, *r, req))
            break;
    }
    return Log::systemError("Cannot allocate texture [%s]. Reason: [%s]", name_, gfx::resultName(last));
}

void DXTextureHandler::checkAlpha(const uint8_t* data, uint32_t size)
{
    // Set before the header is read, so the flag also stands after a failure, when setAlpha is not
    // called.
    stateFlags_ |= kAlphaKnown;
    gfx::ImageInfo info;
    const gfx::Result result =
        gfx::TextureLoader::getImageInfoFromFileInMemory(std::span<const uint8_t>(data, size), info);
    if (gfx::failed(result)) {
        Log::systemError("Cannot get alpha channel info for texture [%s]. Reason: [%s]", name_, gfx::resultName(result));
        return;
    }
    const gfx::Format f = info.format;
    // Judged by the format alone, without looking at pixels: a DXT5 image gives true, a DXT1 image
    // false.
    setAlpha(f == gfx::Format::DXT2 || f == gfx::Format::DXT3 || f == gfx::Format::DXT4 || f == gfx::Format::DXT5);
}

} // namespace qm
