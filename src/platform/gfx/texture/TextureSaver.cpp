/*
 * Saves a texture to a byte vector as PNG or DDS. Each wanted level is first copied into a tightly
 * packed buffer, by locking its surface or, if that fails, by way of a system-memory copy. The
 * packed levels then go to the DDS writer as they are, or level 0 is decoded to colours and
 * encoded through libpng. The output is usable only when the result is Ok, as a failed PNG write
 * can leave part of a file in it.
 */
#include "platform/gfx/texture/TextureSaver.h"

#include <cstring>

#include <png.h>

#include "platform/gfx/SurfaceMemory.h"
#include "platform/gfx/texture/DdsFile.h"
#include "platform/gfx/texture/PixelCodec.h"
#include "platform/gfx/texture/TexelImage.h"

namespace qm::gfx {

namespace {

// The io pointer is the output vector that encodePng hands to png_set_write_fn.
void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passing null instead would make libpng use its stdio flush, which would treat the vector as a
// FILE.
void flushNothing(png_structp) {}

// Clamps before scaling, so the cast stays in range; adding 0.5 rounds to nearest, so 0.5 gives
// 128.
std::uint8_t to8(float v)
{
    return static_cast<std::uint8_t>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : static_cast<int>(v * 255.0f + 0.5f));
}

bool hasAlpha(Format format)
{
    const PixelLayout* l = PixelCodec::layout(format);
    return l ? l->alpha != 0 : format == Format::DXT3 || format == Format::DXT5 || format == Format::DXT1;
}

} // namespace

Result TextureSaver::copyLocked(Surface& surface, std::vector<std::uint8_t>& out)
{
    const SurfaceDesc desc = surface.desc();
    LockedRect rect;
    if (const Result r = surface.lockRect(rect, nullptr, lock::ReadOnly); failed(r))
        return r;
    // The surface's pitch may be wider than the pixel data, so rows are copied one by one and the
    // padding is dropped.
    const auto rowBytes = static_cast<std::size_t>(SurfaceMemory::byteSize(desc.format, desc.width, 1));
    const auto total = static_cast<std::size_t>(SurfaceMemory::byteSize(desc.format, desc.width, desc.height));
    out.resize(total);
    const auto* bits = static_cast<const std::uint8_t*>(rect.bits);
    // Counts rows by bytes, not by desc.height, since a block-compressed format stores one row of
    // blocks for several pixel rows. The rowBytes test also guards the division.
    for (std::size_t row = 0; rowBytes > 0 && row < total / rowBytes; ++row)
        std::memcpy(out.data() + row * rowBytes, bits + row * static_cast<std::size_t>(rect.pitch), rowBytes);
    // rect.bits must not be used after this, so the copy is finished first.
    surface.unlockRect();
    return Result::Ok;
}

Result TextureSaver::readLevel(Device& device, Texture& texture, std::uint32_t level, std::vector<std::uint8_t>& out)
{
    Surface* surface = nullptr;
    if (const Result r = texture.getSurfaceLevel(level, surface); failed(r))
        return r;
    // A failed lock is not an error yet: a render target may refuse it, and the read-back below is
    // tried next.
    if (succeeded(copyLocked(*surface, out)))
        return Result::Ok;
    const SurfaceDesc desc = surface->desc();
    Ref<Surface> copy;
    // The copy has the level's own size and format, so its bytes still match the description used
    // for encoding. The Ref releases it on return.
    Result r = device.createOffscreenPlainSurface(desc.width, desc.height, desc.format, Pool::SystemMem, copy);
    if (succeeded(r))
        r = device.getRenderTargetData(surface, copy.get());
    return succeeded(r) ? copyLocked(*copy, out) : r;
}

bool TextureSaver::encodePng(const SurfaceDesc& desc, const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out)
{
    TexelImage image;
    if (!TexelImage::decode(desc.format, bytes, desc.width, desc.height, image))
        return false;
    const bool alpha = hasAlpha(desc.format);
    const std::uint32_t channels = alpha ? 4 : 3;
    // The pixel buffers are built before setjmp. A longjmp out of libpng then skips no
    // destructors, and both vectors are freed on the normal return path.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(desc.width) * desc.height * channels);
    std::vector<png_bytep> rowPointers(desc.height);
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * desc.width * channels;
        rowPointers[y] = row;
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            const ColorValue& c = image.at(x, y);
            const std::uint8_t texel[4] = {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
            // With 3 channels the copy stops before the alpha byte.
            std::memcpy(row + x * channels, texel, channels);
        }
    }
    // Read after setjmp: volatile, as the setjmp rules ask.
    volatile const int colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here with a non-zero value. Testing info first keeps
    // png_jmpbuf away from a null png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    out.clear();
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, desc.width, desc.height, 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps this pointer without copying the rows, so rowPointers and rows must stay alive
    // and unresized until png_write_png returns.
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

Result TextureSaver::saveTextureToFileInMemory(Device& device, Texture& texture, ImageFileFormat fileFormat,
                                               std::vector<std::uint8_t>& out)
{
    if (fileFormat != ImageFileFormat::Png && fileFormat != ImageFileFormat::Dds)
        return Result::NotAvailable;
    SurfaceDesc desc;
    if (const Result r = texture.getLevelDesc(0, desc); failed(r))
        return r;
    // PNG holds one image, so the lower levels are not even read.
    const std::uint32_t levels = fileFormat == ImageFileFormat::Png ? 1 : texture.levelCount();
    std::vector<std::vector<std::uint8_t>> data(levels);
    for (std::uint32_t level = 0; level < levels; ++level)
        if (const Result r = readLevel(device, texture, level, data[level]); failed(r))
            return r;
    const ImageInfo info{desc.width, desc.height, 1, levels, desc.format, ResourceType::Texture, fileFormat};
    const bool ok = fileFormat == ImageFileFormat::Png ? encodePng(desc, data[0], out) : DdsFile::write(info, 1, data, out);
    return ok ? Result::Ok : Result::NotAvailable;
}

} // namespace qm::gfx
