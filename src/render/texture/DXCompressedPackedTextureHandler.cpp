/*
 * Makes a texture from a packaged colour image and an optional alpha image, and can give way to a
 * movie. decode merges both files into one ImageBuffer; allocate then either copies its rows
 * straight into an uncompressed device texture or passes it on as a TGA in memory. While movie_ is
 * set, allocate leaves everything as it is, so the still image does not replace the movie.
 */
#include "render/texture/DXCompressedPackedTextureHandler.h"

#include "core/log/Log.h"
#include "platform/gfx/Texture.h"
#include "render/texture/DeviceTextureCreation.h"
#include "render/texture/PackagedImage.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"
#include "render/image/ImageBuffer.h"
#include "render/image/ImageCodecs.h"

#include <cstring>

namespace qm {

namespace {

// Null until the handler has a registry; PackagedImage::find answers 0 for a null database, so
// callers need no check of their own before searching.
FilePackageData* databaseOf(const DXTextureHandler& h)
{
    return h.registry() ? h.registry()->environment().database : nullptr;
}

} // namespace

void DXCompressedPackedTextureHandler::prepare()
{
    // The mere presence of the ".png" decides the alpha flag; no image is opened here.
    setAlpha(PackagedImage::find(databaseOf(*this), ".png", name()) != 0);
    stateFlags_ |= kAlphaKnown;
}

bool DXCompressedPackedTextureHandler::decode(ImageBuffer& image, bool& withAlpha)
{
    FilePackageData* database = databaseOf(*this);
    const uint32_t alphaId = PackagedImage::find(database, ".png", name());
    const uint32_t colorId = PackagedImage::find(database, ".jpg", name());
    // A null database also gives id 0, so past this check it can be dereferenced.
    if (!colorId)
        return Log::error("Missed texture [%s%s]", name(), ".jpg");
    withAlpha = alphaId != 0;
    setAlpha(withAlpha);
    {
        PackagedImage color;
        if (!color.open(*database, colorId))
            return false;
        if (!loadImageFromMemory(color.size(), image, color.data(), true))
            return false;
    }
    // A bad alpha file is only logged: the colour image is still used, and withAlpha stays true.
    if (withAlpha) {
        PackagedImage alpha;
        if (!alpha.open(*database, alphaId))
            Log::error("Invalid alpha channel texture %s%s", name(), ".png");
        else if (!loadAlphaFromPNG(image, alpha.data(), alpha.size()))
            Log::error("Can't load alpha channel data from file %s%s", name(), ".png");
    }
    return true;
}

bool DXCompressedPackedTextureHandler::createUncompressed(const ImageBuffer& image)
{
    const TextureEnvironment& env = registry()->environment();
    if (env.resourceLog)
        Log::resourceInfo("Allocate compressed texture [%s] uncompressed", name());
    uint32_t w = uint32_t(image.width()), h = uint32_t(image.height()), levels = 1;
    gfx::Format format = gfx::Format::A8R8G8B8;
    gfx::Pool pool = gfx::Pool::Managed;
    // Width, height, format and pool are passed by reference and may come back changed.
    gfx::Ref<gfx::Texture> made = createDeviceTexture(registry(), name(), w, h, levels, 0, format, pool);
    // The rows are copied without scaling or conversion, so a texture that came back halved, or an
    // image without 4 bytes per pixel, is refused.
    bool ok = made && w == uint32_t(image.width()) && h == uint32_t(image.height()) && image.bytesPerPixel() == 4;
    gfx::LockedRect locked;
    if (ok && gfx::failed(made->lockRect(0, locked, nullptr, gfx::lock::NoSysLock))) {
        Log::error("Can't lock imported screen shot surface");
        ok = false;
    }
    if (!ok) {
        made.reset();
        return Log::resourceError("Failed to allocated compressed texture [%s] in uncompresed mode. try adopt this "
                                  "texture for current hardware",
                                  name());
    }
    const uint8_t* source = image.pixels();
    auto* target = static_cast<uint8_t*>(locked.bits);
    // Source and target rows have separate strides: an image 100 pixels wide has 400 bytes of
    // pixels per row, while the locked pitch may be larger.
    for (int32_t row = 0; row < image.height(); ++row)
        std::memcpy(target + size_t(row) * size_t(locked.pitch), source + size_t(row) * size_t(image.rowBytes()),
                    size_t(image.rowBytes()));
    made->unlockRect(0);
    setTexture(std::move(made));
    return true;
}

bool DXCompressedPackedTextureHandler::allocate()
{
    // A movie switched on by openMovie keeps its texture while it plays.
    if (movie_ || texture())
        return true;
    ImageBuffer image;
    bool withAlpha = false;
    if (!decode(image, withAlpha))
        return false;
    if (allocationFlags_ & TextureHandle::kUncompressed) {
        // Top-down run-length data is still encoded: the rows are copied from decoded pixels.
        image.decodeRLE();
        // On failure the decoded image goes on to createFromMemory, still with the uncompressed
        // flag.
        if (createUncompressed(image))
            return true;
    }
    image.writeTgaHeader();
    uint32_t flags = withAlpha ? kCreateAlpha : 0;
    // With alpha and no allocation flags the result is 8 + 4 + 64 + 16 = 92; with both allocation
    // flags and no alpha it is 2 + 32 = 34.
    flags |= (allocationFlags_ & TextureHandle::kUncompressed) ? kCreateUncompressed : (kCreateCompress | kCreateLinearImage);
    flags |= (allocationFlags_ & TextureHandle::kNoMipFilter) ? kCreateNoMip : (kCreateLinearMip | kCreateLinearImage);
    return createFromMemory(image.data(), uint32_t(image.pixelByteCount() + ImageBuffer::kHeaderSize), flags);
}

bool DXCompressedPackedTextureHandler::openMovie()
{
    // Checked first, so that a name without a movie keeps its current texture.
    if (!PackagedImage::find(databaseOf(*this), ".bik", name()))
        return false;
    // Must come before pushMovie: unload ends a running movie through releaseExtra, which would
    // otherwise clear the new movie_ state.
    unload();
    pushMovie(false);
    return true;
}

} // namespace qm
