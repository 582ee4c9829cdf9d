/*
 * Picks the codec for loading by looking at the data and for saving by the requested kind. Loading
 * passes the caller's bytes to a codec that fills the image; saving encodes into a memory stream
 * and writes the file from that.
 */
#include "render/image/ImageCodecs.h"

#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/stream/MemoryStream.h"
#include "render/image/ImageBuffer.h"
#include "render/image/JpegCodec.h"
#include "render/image/PngCodec.h"
#include "render/image/TgaCodec.h"

namespace qm {

namespace {

bool startsWithPngSignature(const uint8_t* data, uint32_t size)
{
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (size < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (data[i] != signature[i])
            return false;
    return true;
}

} // namespace

bool loadImageFromMemory(uint32_t size, ImageBuffer& image, const uint8_t* data, bool withAlpha)
{
    // MemoryStream takes a signed 32-bit size, so larger data is refused before the cast.
    if (!data || size > 0x7fffffffu)
        return false;
    MemoryStream stream(static_cast<const void*>(data), int32_t(size));
    if (startsWithPngSignature(data, size)) {
        PngImage png;
        return PngCodec::loadPNGdata(stream, png) && PngCodec::popFromPNG(image, png, false);
    }
    // The tests run from PNG to TGA, and whatever neither claims goes to the JPEG codec, which
    // checks its own start bytes. Only that last path uses withAlpha.
    if (TgaCodec::isTga(data, size))
        return TgaCodec::loadTGA(data, size, image);
    return JpegCodec::loadJPEG(image, data, size, withAlpha);
}

bool loadAlphaFromPNG(ImageBuffer& image, const uint8_t* data, uint32_t size)
{
    if (!data || size > 0x7fffffffu)
        return false;
    MemoryStream stream(static_cast<const void*>(data), int32_t(size));
    if (!PngCodec::isPNG(stream))
        return false;
    PngImage png;
    return PngCodec::loadPNGdata(stream, png) && PngCodec::popFromPNG(image, png, true);
}

bool writeJpegToStream(const ImageBuffer& image, int32_t quality, DataStream& stream)
{
    return JpegCodec::writeJpegToStream(image, quality, stream);
}

bool encodeImage(int32_t kind, ImageBuffer& image, int32_t quality, DataStream& out)
{
    switch (kind) {
    case IMAGE_TGA:
        // An image without pixels counts as success and writes nothing, not even a header.
        if (image.pixelByteCount() <= 0)
            return true;
        // The header goes into the space in front of the pixels, so one write covers both; this is
        // why the image is not const.
        image.writeTgaHeader();
        return out.write(image.data(), image.pixelByteCount() + ImageBuffer::kHeaderSize) ==
               image.pixelByteCount() + ImageBuffer::kHeaderSize;
    case IMAGE_JPEG:
        return writeJpegToStream(image, quality, out);
    case IMAGE_PNG: {
        PngImage png;
        return PngCodec::pushToPNG(image, png, false) && PngCodec::savePNGdata(png, out);
    }
    default:
        return false;
    }
}

bool saveImageFile(int32_t kind, ImageBuffer& image, const std::string& path, int32_t quality)
{
    // Indexed by kind, so the order must follow ImageFileKind and the range check below must match
    // its length.
    static const char* const extensions[] = {".tga", ".jpg", ".png"};
    if (kind < 0 || kind > 2)
        return false;
    MemoryStream stream(true);
    // Encoding finishes in memory first, so a failed encode never reaches the file write.
    if (!encodeImage(kind, image, quality, stream))
        return false;
    return writeStreamToPath(FilePath(path + extensions[kind]), stream, false, 0);
}

} // namespace qm
