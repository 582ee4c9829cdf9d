/*
 * Builds flat and cube textures from image files in memory. The file is parsed first, resolve then
 * turns the caller's options into concrete sizes, levels, format and filters, the device creates
 * the texture, and writeLevels fills it through a pair of lock and unlock callbacks, so that flat
 * textures and cube faces share one path. Levels come straight from the file where size and format
 * allow and are otherwise converted, resized or generated through TexelImage. The output reference
 * is assigned last, so a failed load leaves it alone.
 */
#include "platform/gfx/texture/TextureLoader.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/SurfaceMemory.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/texture/TexelImage.h"
#include "platform/gfx/texture/TgaFile.h"
#include "platform/gfx/texture/TextureRequirements.h"

namespace qm::gfx {

namespace {

// FromFile is not covered here; resolve tests it beside this call because it is a separate value.
bool isDefault(std::uint32_t v)
{
    return v == 0 || v == texdefault::Default || v == texdefault::DefaultNonPow2;
}

// Only Default is replaced; any other value, zero included, passes through unchanged.
std::uint32_t pickFilter(std::uint32_t filter, std::uint32_t fallback)
{
    return filter == texdefault::Default ? fallback : filter;
}

// Row-by-row copy of level bytes that already have the texture's format and size.
void copyRaw(Format format, std::span<const std::uint8_t> bytes, std::uint32_t width, const LockedRect& rect)
{
    // The number of rows follows from the length of bytes, not from a height, so the span must
    // hold this one level and nothing more.
    const auto rowBytes = static_cast<std::size_t>(SurfaceMemory::byteSize(format, width, 1));
    const std::size_t rows = bytes.size() / rowBytes;
    auto* dest = static_cast<std::uint8_t*>(rect.bits);
    for (std::size_t row = 0; row < rows; ++row)
        std::memcpy(dest + row * static_cast<std::size_t>(rect.pitch), bytes.data() + row * rowBytes, rowBytes);
}

// A DDS file, or a TGA file decoded into `pixels`.
bool readImage(std::span<const std::uint8_t> data, DdsImage& image, std::vector<std::uint8_t>& pixels)
{
    // TGA is tried only after the DDS parser has refused the data. Callers keep pixels in scope
    // for as long as they use the image.
    return DdsFile::parse(data, image) || TgaFile::parse(data, image, pixels);
}

} // namespace

Result TextureLoader::getImageInfoFromFileInMemory(std::span<const std::uint8_t> data, ImageInfo& out)
{
    DdsImage image;
    std::vector<std::uint8_t> pixels;
    if (!readImage(data, image, pixels))
        return Result::InvalidData;
    out = image.info;
    return Result::Ok;
}

// Replaces the placeholder values in the options by the file's values before asking
// TextureRequirements, which gets the options by address. It must run before the texture is
// created, since creation and writeLevels both read the same resolved options.
Result TextureLoader::resolve(Device& device, const FormatSupport& formats, const ImageInfo& info, bool cube,
                              TextureLoadOptions& o)
{
    if (isDefault(o.width) || o.width == texdefault::FromFile)
        o.width = info.width;
    if (isDefault(o.height) || o.height == texdefault::FromFile)
        o.height = info.height;
    // Only FromFile takes the file's count; any other value goes to the check below as it stands.
    if (o.mipLevels == texdefault::FromFile)
        o.mipLevels = info.mipLevels;
    if (o.format == texdefault::FormatFromFile || o.format == Format::Unknown)
        o.format = info.format;
    o.filter = pickFilter(o.filter, texfilter::Box);
    o.mipFilter = pickFilter(o.mipFilter, texfilter::Box);
    // A cube has a single edge length, so the height is not passed on;
    // createCubeTextureFromFileInMemory sets it from the width afterwards.
    if (cube)
        return TextureRequirements::checkCube(device, formats, &o.width, &o.mipLevels, o.usage, &o.format, o.pool);
    return TextureRequirements::check(device, formats, &o.width, &o.height, &o.mipLevels, o.usage, &o.format, o.pool);
}

// Fills the levels of one face from the largest down, keeping the last decoded or resized image in
// previous as the source of the next generated level. For example, a 256x256 file with 3 levels
// loaded into a 256x256 texture with 9 takes levels 0 to 2 from the file and makes 3 to 8 by
// halving. If the texture is 128x128 instead, level 0 is resized from the file's largest level and
// all later ones are generated, even where the file has a level of that size.
Result TextureLoader::writeLevels(const DdsImage& image, std::uint32_t face, const TextureLoadOptions& o,
                                  const LevelTarget& target)
{
    const ImageInfo& info = image.info;
    const bool sameSize = o.width == info.width && o.height == info.height;
    TexelImage previous;
    for (std::uint32_t level = 0; level < o.mipLevels; ++level) {
        // The shorter side reaches zero first and is held at 1: 64x4 at level 3 is 8x1.
        const std::uint32_t w = std::max(1u, o.width >> level);
        const std::uint32_t h = std::max(1u, o.height >> level);
        const bool fromFile = sameSize && level < info.mipLevels;
        // Levels are stored face after face: with 4 levels per face, level 1 of face 2 is entry 9.
        // Generated levels get entry 0, which is read only at level 0.
        const auto bytes = image.levels[face * info.mipLevels + (fromFile ? level : 0)];
        LockedRect rect;
        if (const Result r = target.lock(level, rect); failed(r))
            return r;
        bool ok = true;
        // Bytes can be copied only when nothing has to change; a colour key forces decoding even
        // if size and format match.
        if (fromFile && o.format == info.format && o.colorKey == 0) {
            copyRaw(info.format, bytes, w, rect);
            // The raw copy leaves no decoded image behind, so the last level taken from the file
            // is also decoded when another has to be generated from it. Earlier levels skip that
            // work.
            const bool nextGenerated = level + 1 < o.mipLevels && !(sameSize && level + 1 < info.mipLevels);
            ok = !nextGenerated || TexelImage::decode(info.format, bytes, w, h, previous);
        } else {
            TexelImage source;
            if (fromFile || level == 0) {
                const std::uint32_t sourceLevel = fromFile ? level : 0;
                ok = TexelImage::decode(info.format, bytes, std::max(1u, info.width >> sourceLevel),
                                        std::max(1u, info.height >> sourceLevel), source);
                // Keyed before resizing, while the texels still have their exact file colours;
                // averaging would blend the key into its neighbours. Generated levels inherit the
                // result through previous.
                if (ok && o.colorKey != 0)
                    source.applyColorKey(o.colorKey);
                previous = ok && !fromFile ? source.resized(w, h, o.filter) : std::move(source);
            } else {
                // With None, resized would copy the top-left corner instead of shrinking the
                // image, so generated levels fall back to Point.
                const std::uint32_t mip = (o.mipFilter & 0xFF) == texfilter::None ? texfilter::Point : o.mipFilter;
                previous = previous.resized(w, h, mip);
            }
            ok = ok && previous.encode(o.format, static_cast<std::uint8_t*>(rect.bits), rect.pitch);
        }
        // Unlocks before looking at ok, so a failed conversion does not leave the level locked.
        target.unlock(level);
        if (!ok)
            return Result::NotAvailable;
    }
    return Result::Ok;
}

Result TextureLoader::createTextureFromFileInMemoryEx(Device& device, const FormatSupport& formats,
                                                      std::span<const std::uint8_t> data,
                                                      const TextureLoadOptions& options, ImageInfo* sourceInfo,
                                                      Ref<Texture>& out)
{
    DdsImage image;
    std::vector<std::uint8_t> pixels;
    if (!readImage(data, image, pixels))
        return Result::InvalidData;
    TextureLoadOptions o = options;
    if (const Result r = resolve(device, formats, image.info, false, o); failed(r))
        return r;
    Ref<Texture> texture;
    if (const Result r = device.createTexture(o.width, o.height, o.mipLevels, o.usage, o.format, o.pool, texture); failed(r))
        return r;
    // A default-pool texture that cannot be locked keeps the usage asked for and is filled
    // from a system-memory copy.
    const bool staged = o.pool == Pool::Default && !(o.usage & (usage::Dynamic | usage::RenderTarget));
    // Without staging both references name the same texture and the levels are written into it
    // directly; with staging, filled is replaced by the system-memory copy.
    Ref<Texture> filled = texture;
    if (staged) {
        if (const Result r = device.createTexture(o.width, o.height, o.mipLevels, 0, o.format, Pool::SystemMem, filled);
            failed(r))
            return r;
    }
    // The callbacks capture by reference and read filled when called, so they must not outlive
    // this function.
    const LevelTarget target{[&](std::uint32_t l, LockedRect& rect) { return filled->lockRect(l, rect, nullptr, 0); },
                             [&](std::uint32_t l) { return filled->unlockRect(l); }};
    if (const Result r = writeLevels(image, 0, o, target); failed(r))
        return r;
    // Runs only after all levels are written, since this is the step that carries them from the
    // copy into the real texture.
    if (staged) {
        if (const Result r = device.updateTexture(filled.get(), texture.get()); failed(r))
            return r;
    }
    if (sourceInfo)
        *sourceInfo = image.info;
    out = std::move(texture);
    return Result::Ok;
}

Result TextureLoader::createCubeTextureFromFileInMemory(Device& device, const FormatSupport& formats,
                                                        std::span<const std::uint8_t> data,
                                                        Ref<CubeTexture>& out)
{
    DdsImage image;
    // Cubes are read from DDS only, and all six faces have to be there because the loop below
    // indexes the levels of each.
    if (!DdsFile::parse(data, image) || image.faces != 6)
        return Result::InvalidData;
    // The defaults apply: size and format from the file, and the managed pool, so the faces are
    // locked directly without a staging copy.
    TextureLoadOptions o;
    if (const Result r = resolve(device, formats, image.info, true, o); failed(r))
        return r;
    // writeLevels compares and halves both sides, so the height has to follow the width that came
    // out of resolve.
    o.height = o.width;
    Ref<CubeTexture> cube;
    if (const Result r = device.createCubeTexture(o.width, o.mipLevels, o.usage, o.format, o.pool, cube); failed(r))
        return r;
    for (std::uint32_t face = 0; face < 6; ++face) {
        const auto f = static_cast<CubeFace>(face);
        const LevelTarget target{[&](std::uint32_t l, LockedRect& rect) { return cube->lockRect(f, l, rect, nullptr, 0); },
                                 [&](std::uint32_t l) { return cube->unlockRect(f, l); }};
        // An error on any face gives up the whole cube; the local reference drops it and out is
        // not assigned.
        if (const Result r = writeLevels(image, face, o, target); failed(r))
            return r;
    }
    out = std::move(cube);
    return Result::Ok;
}

} // namespace qm::gfx
