/*
 * Moves images between PNG data on a stream and ImageBuffer, with PngImage as the halfway form.
 * Reading is loadPNGdata and then popFromPNG; writing is pushToPNG and then savePNGdata. A libpng
 * error jumps to the setjmp made last, so the stages that read or write run in small helpers with
 * their own jump point, while the vectors and the libpng structs belong to the calling function.
 * The conversions to and from PngImage swap red and blue, since the image stores blue first.
 */
#include "render/image/PngCodec.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "render/image/ImageBuffer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace qm {

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Deflate expands at most about 1032 times: larger images cannot come from the data at hand.
constexpr uint64_t kMaxInflation = 1100;

void onError(png_structp png, png_const_charp message)
{
    Log::error("\t\t[libpng] %s", message);
    // libpng does not allow its error function to return, so it leaves through the jump buffer of
    // the running stage.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp message)
{
    Log::warning("\t\t[libpng] %s", message);
}

void readFromStream(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<DataStream*>(png_get_io_ptr(png));
    // A short read has no return value to report it through, so it is raised as a libpng error.
    // The length test keeps the cast to a signed 32-bit count in range.
    if (length > 0x7fffffff || stream->read(data, int32_t(length)) != int32_t(length))
        png_error(png, "read past the end of the data");
}

void writeToStream(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<DataStream*>(png_get_io_ptr(png));
    if (length > 0x7fffffff || stream->write(data, int32_t(length)) != int32_t(length))
        png_error(png, "write failed");
}

void flushStream(png_structp) {}

// Frees the libpng structs on every way out of loadPNGdata, including the early returns. The info
// pointer is passed only once it has been created.
struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The same ownership for writing: savePNGdata can return at any stage without freeing anything
// itself.
struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Header and transforms; false after a libpng error. No objects with destructors live here
// across the jump.
bool readHeader(ReadState& s, PngImage& out, uint64_t available)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    // Reads the chunks up to the image data, so the colour type and any transparency entry are
    // known before the transforms are chosen.
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    // Everything becomes 8-bit grey, RGB or RGBA as the conversion expects.
    if (type == PNG_COLOR_TYPE_PALETTE) {
        // The palette becomes RGB, and a transparency chunk adds the fourth channel, so such an
        // image arrives as colour type 6.
        png_set_palette_to_rgb(s.png);
        if (png_get_valid(s.png, s.info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(s.png);
    }
    // Values are scaled to the full range: a 1-bit sample of 1 becomes 255.
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(s.png);
    if (depth == 16)
        png_set_strip_16(s.png);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(s.png);
    // Applies the transforms to the info struct, so the getters below describe the output. A
    // 16-bit RGB row of 100 pixels then counts 300 bytes, not 600.
    png_read_update_info(s.png, s.info);
    out.width = png_get_image_width(s.png, s.info);
    out.height = png_get_image_height(s.png, s.info);
    out.bitDepth = png_get_bit_depth(s.png, s.info);
    out.colorType = png_get_color_type(s.png, s.info);
    out.rowBytes = uint32_t(png_get_rowbytes(s.png, s.info));
    // Checked before loadPNGdata allocates the pixels: 1,000 bytes of data allow at most 1,100,000
    // bytes of rows.
    return uint64_t(out.rowBytes) * out.height <= available * kMaxInflation;
}

bool readRows(ReadState& s, png_bytep* rows)
{
    // A jump buffer is valid only while the function that called setjmp is still running, so the
    // one from readHeader cannot serve here.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_read_image(s.png, rows);
    return true;
}

} // namespace

bool PngCodec::isPNG(DataStream& stream)
{
    uint8_t bytes[8] = {};
    if (stream.read(bytes, 8) != 8)
        return Log::error("\t\t[isPNG] File could not be read");
    // Steps back so that the caller finds the stream at the signature again. After a short read
    // the position is not restored.
    stream.seek(-8, DataStream::Current);
    return std::memcmp(bytes, kSignature, 8) == 0;
}

bool PngCodec::loadPNGdata(DataStream& stream, PngImage& out)
{
    if (!isPNG(stream))
        return false;
    stream.seek(8, DataStream::Current);
    // The 8 added bytes are the signature just skipped.
    const uint64_t available = uint64_t(stream.remaining() > 0 ? stream.remaining() : 0) + 8;
    ReadState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!s.png)
        return Log::error("\t\t[initialize_png_reader] png_create_read_struct failed");
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return Log::error("\t\t[initialize_png_reader] png_create_info_struct failed");
    if (setjmp(png_jmpbuf(s.png)))
        return Log::error("\t\t[initialize_png_reader] Error during init_io");
    png_set_read_fn(s.png, &stream, readFromStream);
    // Tells libpng that the signature has already been consumed; otherwise it would look for it in
    // the first chunk.
    png_set_sig_bytes(s.png, 8);
    if (!readHeader(s, out, available))
        return Log::error("\t\t[loadPNGdata] Error during read_image");
    // Allocated here and not in a helper, so that an error jump cannot skip a destructor. The row
    // pointers below point into this block, which must not be resized until the rows are read.
    out.pixels.assign(size_t(out.rowBytes) * out.height, 0);
    std::vector<png_bytep> rows(out.height);
    for (uint32_t y = 0; y < out.height; ++y)
        rows[y] = out.pixels.data() + size_t(y) * out.rowBytes;
    if (!readRows(s, rows.data()))
        return Log::error("\t\t[loadPNGdata] Error during read_image");
    return true;
}

bool PngCodec::popFromPNG(ImageBuffer& image, const PngImage& png, bool alphaMode)
{
    const int32_t w = int32_t(png.width), h = int32_t(png.height);
    const size_t count = size_t(png.width) * png.height;
    if (png.bitDepth != 8 || (png.colorType != 0 && png.colorType != 2 && png.colorType != 6))
        return Log::error("\t\t[popFromPNG] wrong PNG color scheme");
    const int32_t channels = png.colorType == 0 ? 1 : png.colorType == 2 ? 3 : 4;
    // Finds a sample by pixel number. In an RGBA image 10 pixels wide with 40-byte rows, pixel 23
    // is row 2, column 3, so its samples start at byte 92.
    auto sample = [&](size_t pixel, int32_t channel) {
        const size_t row = pixel / png.width, column = pixel % png.width;
        return png.pixels[row * png.rowBytes + column * size_t(channels) + size_t(channel)];
    };
    if (alphaMode) {
        // RGB has neither a grey nor an alpha channel to take the values from.
        if (png.colorType == 2)
            return Log::error("\t\t[popFromPNG] Can't load alpha from PNG");
        // Alpha needs the colour image first: an empty one is refused like any other size.
        if (image.width() != w || image.height() != h || count == 0)
            return Log::error("\t\t[popFromPNG] Can't load alpha. Picture's coordinates are unequal");
        // Run-length data has to be expanded first, since the steps below address pixels by
        // position.
        image.decodeRLE();
        if (image.bytesPerPixel() != 3 && image.bytesPerPixel() != 4)
            return Log::error("\t\t[popFromPNG] wrong PNG color scheme");
        // A 4-byte image without the flag already has room for alpha. Setting the flag makes that
        // byte count, and setAlphaChannel then leaves the pixels alone.
        if (image.bytesPerPixel() == 4)
            image.setFlags(image.flags() | ImageBuffer::kAlpha);
        image.setAlphaChannel(true, 0);
        uint8_t* p = image.pixels();
        // The last channel is the grey sample of a 1-channel PNG and the alpha of a 4-channel one.
        for (size_t i = 0; i < count; ++i)
            p[i * 4 + 3] = sample(i, channels - 1);
    } else {
        // Only RGBA yields an image with alpha; grey is spread over three equal colour bytes.
        image.setSize(png.colorType == 6, h, w);
        uint8_t* p = image.pixels();
        const int32_t bpp = image.bytesPerPixel();
        for (size_t i = 0; i < count; ++i) {
            uint8_t* t = p + i * size_t(bpp);
            if (png.colorType == 0) {
                t[0] = t[1] = t[2] = sample(i, 0);
                continue;
            }
            t[0] = sample(i, 2);
            t[1] = sample(i, 1);
            t[2] = sample(i, 0);
            if (bpp == 4)
                t[3] = sample(i, 3);
        }
    }
    image.setGeometry(w, h, image.bytesPerPixel(), w * image.bytesPerPixel());
    image.setFlags(image.flags() & ~ImageBuffer::kRunLength);
    return true;
}

bool PngCodec::pushToPNG(const ImageBuffer& source, PngImage& png, bool alphaOnly)
{
    ImageBuffer plain;
    const ImageBuffer* image = &source;
    if (source.runLength()) {
        // The source is const, so the expansion works on a copy.
        plain = source;
        plain.decodeRLE();
        image = &plain;
    }
    const int32_t bpp = image->bytesPerPixel();
    if (alphaOnly && (!image->hasAlpha() || bpp != 4))
        return Log::error("\t\t[pushToPNG] Trying to read empty alpha chennel");
    if (!alphaOnly && bpp != 3 && bpp != 4)
        return Log::error("\t\t[pushToPNG] wrong data structure");
    png.width = uint32_t(image->width());
    png.height = uint32_t(image->height());
    png.bitDepth = 8;
    // The type follows the bytes per pixel and not the alpha flag: 4 bytes are written as RGBA
    // even without it.
    png.colorType = alphaOnly ? 0 : bpp == 3 ? 2 : 6;
    const int32_t channels = alphaOnly ? 1 : bpp;
    png.rowBytes = png.width * uint32_t(channels);
    const size_t count = size_t(png.width) * png.height;
    // Checked before the copy, so an image whose geometry claims more than its bytes is refused.
    if (size_t(image->pixelByteCount()) < count * size_t(bpp))
        return Log::error("\t\t[pushToPNG] wrong data structure");
    png.pixels.assign(count * size_t(channels), 0);
    const uint8_t* p = image->pixels();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = p + i * size_t(bpp);
        uint8_t* t = png.pixels.data() + i * size_t(channels);
        if (alphaOnly) {
            t[0] = s[3];
            continue;
        }
        t[0] = s[2];
        t[1] = s[1];
        t[2] = s[0];
        if (bpp == 4)
            t[3] = s[3];
    }
    return true;
}

namespace {

bool writeHeader(WriteState& s, const PngImage& png)
{
    // Each writing stage sets its own jump point, as on the reading side, and returns false after
    // a libpng error.
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_IHDR(s.png, s.info, png.width, png.height, 8, png.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    return true;
}

bool writeRows(WriteState& s, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_write_image(s.png, rows);
    return true;
}

bool writeEnd(WriteState& s)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    // With no info struct given, only the end chunk is written and no metadata after the pixels.
    png_write_end(s.png, nullptr);
    return true;
}

} // namespace

bool PngCodec::savePNGdata(const PngImage& png, DataStream& stream)
{
    WriteState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!s.png)
        return Log::error("\t\t[initialize_png_writer] png_create_write_struct failed");
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return Log::error("\t\t[initialize_png_writer] png_create_info_struct failed");
    if (setjmp(png_jmpbuf(s.png)))
        return Log::error("\t\t[initialize_png_writer] Error during init_io");
    png_set_write_fn(s.png, &stream, writeToStream, flushStream);
    if (!writeHeader(s, png))
        return Log::error("\t\t[savePNGdata] Error during writing header");
    std::vector<png_bytep> rows(png.height);
    // libpng takes non-const row pointers but only reads the rows here.
    for (uint32_t y = 0; y < png.height; ++y)
        rows[y] = const_cast<png_bytep>(png.pixels.data()) + size_t(y) * png.rowBytes;
    if (!writeRows(s, rows.data()))
        return Log::error("\t\t[savePNGdata] Error during writing bytes");
    // Success needs the end chunk too. A failure at a later stage does not take back what is
    // already on the stream.
    if (!writeEnd(s))
        return Log::error("\t\t[write_png_file] Error during end of write");
    return true;
}

} // namespace qm
