/*
 * Decodes JPEG data into an ImageBuffer and encodes one to a stream through libjpeg. A libjpeg
 * error does not return: onErrorExit jumps back to the setjmp in decode or encode, which then
 * report false. The public functions therefore own the libjpeg object and the row buffers, and
 * release them after either outcome. Pixels pass through a one-row buffer in both directions,
 * because libjpeg works in red, green, blue order and the image in blue, green, red.
 */
#include "render/image/JpegCodec.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "render/image/ImageBuffer.h"

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace qm {

namespace {

// A decoded image larger than this must be backed by data in proportion (JPEG compresses far
// less than 2048:1), so a tiny file cannot claim gigabytes.
constexpr uint64_t kFreeOutputBytes = 16u * 1024 * 1024;
constexpr uint64_t kMaxRatio = 2048;

// The libjpeg part must stay the first member: the handlers get a pointer to it and cast that back
// to the whole struct to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void onErrorExit(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    Log::error("\t\t[libjpeg] %s", text);
    // libjpeg requires that this handler never returns. The jump makes setjmp return 1 in
    // whichever of decode or encode is running.
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    Log::warning("\t\t[libjpeg] %s", text);
}

// Warnings (level -1) are logged; trace messages are not.
void onEmit(j_common_ptr info, int level)
{
    // Only the first warning is logged; later ones just raise the count, so a damaged image does
    // not flood the log.
    if (level < 0 && info->err->num_warnings++ == 0)
        onMessage(info);
}

void setErrors(ErrorManager& errors)
{
    // This fills in all the handlers, so it has to come before the three replacements.
    jpeg_std_error(&errors.base);
    errors.base.error_exit = onErrorExit;
    errors.base.output_message = onMessage;
    errors.base.emit_message = onEmit;
}

bool decode(jpeg_decompress_struct& cinfo, ErrorManager& errors, ImageBuffer& image, const uint8_t* data,
            uint32_t size, bool withAlpha, JSAMPLE* row, size_t rowCapacity)
{
    // No local of this function has a destructor that the jump could skip; the row buffer belongs
    // to the caller.
    if (setjmp(errors.jump))
        return false;
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Three channels out: grey expands; four-channel inks cannot be shown as they are.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        return false;
    cinfo.out_color_space = JCS_RGB;
    cinfo.dct_method = JDCT_IFAST;
    // Gives the output size before decompression starts, so the limits below are checked before
    // the image is allocated.
    jpeg_calc_output_dimensions(&cinfo);
    const uint64_t bytes = uint64_t(cinfo.output_width) * cinfo.output_height * (withAlpha ? 4 : 3);
    // A 1,000-byte file may still ask for 16 MiB, while one of 10,000 bytes may ask for 20,480,000
    // bytes.
    if (bytes > kFreeOutputBytes && bytes > uint64_t(size) * kMaxRatio)
        return false;
    if (size_t(cinfo.output_width) * 3 > rowCapacity)
        return false;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3)
        return false;
    image.setSize(withAlpha, int32_t(cinfo.output_height), int32_t(cinfo.output_width));
    const int32_t bpp = image.bytesPerPixel();
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const JDIMENSION y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            return false;
        uint8_t* target = image.pixels() + size_t(y) * size_t(image.rowBytes());
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
            uint8_t* t = target + size_t(x) * size_t(bpp);
            t[0] = row[x * 3 + 2];
            t[1] = row[x * 3 + 1];
            t[2] = row[x * 3 + 0];
            if (bpp == 4)
                t[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// A fixed output buffer: running out of it is an error, it is never grown.
struct FixedDestination {
    // First member for the same reason as in ErrorManager: cinfo->dest is cast back to this
    // struct.
    jpeg_destination_mgr base;
    std::vector<uint8_t>* buffer;
};

void initDestination(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<FixedDestination*>(cinfo->dest);
    d->base.next_output_byte = d->buffer->data();
    // libjpeg lowers this count as it writes, and writeJpegToStream later derives the encoded size
    // from it.
    d->base.free_in_buffer = d->buffer->size();
}

boolean emptyOutput(j_compress_ptr cinfo)
{
    // Raises a libjpeg error that ends in the jump, so the return below only satisfies the
    // signature.
    ERREXIT(cinfo, JERR_BUFFER_SIZE);
    return FALSE;
}

void termDestination(j_compress_ptr) {}

bool encode(jpeg_compress_struct& cinfo, ErrorManager& errors, const ImageBuffer& image, int32_t quality,
            FixedDestination& destination, JSAMPLE* row)
{
    if (setjmp(errors.jump))
        return false;
    cinfo.dest = &destination.base;
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, FALSE);
    // Huffman tables are computed for this image, which costs an extra pass and gives smaller
    // output.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    const int32_t bpp = image.bytesPerPixel();
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are found through rowBytes, so a padded image is read correctly too.
        const uint8_t* source = image.pixels() + size_t(cinfo.next_scanline) * size_t(image.rowBytes());
        for (int32_t x = 0; x < image.width(); ++x) {
            const uint8_t* s = source + size_t(x) * size_t(bpp);
            row[x * 3 + 0] = s[2];
            row[x * 3 + 1] = s[1];
            row[x * 3 + 2] = s[0];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

bool JpegCodec::loadJPEG(ImageBuffer& image, const uint8_t* data, uint32_t size, bool withAlpha)
{
    if (!data || size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    setErrors(errors);
    cinfo.err = &errors.base;
    // The object is created here and destroyed below whether or not decode jumped.
    jpeg_create_decompress(&cinfo);
    // One row of the widest image libjpeg accepts, allocated before the jump point.
    std::vector<JSAMPLE> row(size_t(JPEG_MAX_DIMENSION) * 3);
    const bool ok = decode(cinfo, errors, image, data, size, withAlpha, row.data(), row.size());
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

uint32_t JpegCodec::outputBufferSize(const ImageBuffer& image)
{
    // Counts 4 bytes per pixel even for images with 3, and never less than 1024 in all: 10 by 10
    // comes to 400 and gets 1024.
    const uint64_t bytes = uint64_t(std::max(image.width(), 0)) * uint64_t(std::max(image.height(), 0)) * 4;
    return uint32_t(std::max<uint64_t>(bytes, 1024));
}

bool JpegCodec::writeJpegToStream(const ImageBuffer& image, int32_t quality, DataStream& stream)
{
    // Refuses what encode cannot address by row and column: empty or run-length images, other
    // pixel sizes, and fewer bytes than the rows need.
    if (image.width() <= 0 || image.height() <= 0 || image.runLength() ||
        (image.bytesPerPixel() != 3 && image.bytesPerPixel() != 4) ||
        int64_t(image.pixelByteCount()) < int64_t(image.rowBytes()) * image.height())
        return false;
    std::vector<uint8_t> buffer(outputBufferSize(image));
    std::vector<JSAMPLE> row(size_t(image.width()) * 3);
    FixedDestination destination{};
    destination.buffer = &buffer;
    destination.base.init_destination = initDestination;
    destination.base.empty_output_buffer = emptyOutput;
    destination.base.term_destination = termDestination;
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    setErrors(errors);
    cinfo.err = &errors.base;
    jpeg_create_compress(&cinfo);
    const bool ok = encode(cinfo, errors, image, quality, destination, row.data());
    // With a 1024-byte buffer and 300 bytes left free, 724 were written.
    const size_t written = ok ? buffer.size() - destination.base.free_in_buffer : 0;
    jpeg_destroy_compress(&cinfo);
    if (!ok)
        return false;
    return stream.write(buffer.data(), int32_t(written)) == int32_t(written);
}

} // namespace qm
