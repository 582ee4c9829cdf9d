/*
 * Holds, resizes and converts an image kept as one byte block: 18 header bytes, then the pixels.
 * Flags, geometry and the pixel byte count are separate fields, so an operation that changes the
 * pixel layout has to update them together; resizePixels and setPixelBytes change just the block
 * and its count. The alpha conversions work in place, while run-length expansion goes through a
 * second buffer.
 */
#include "render/image/ImageBuffer.h"

#include <algorithm>
#include <cstring>

namespace qm {

void ImageBuffer::resizePixels(int32_t count)
{
    // A negative count becomes 0, so the header space always survives the resize.
    pixelByteCount_ = std::max(count, 0);
    data_.resize(size_t(pixelByteCount_) + kHeaderSize);
}

void ImageBuffer::setPixelBytes(const uint8_t* bytes, int32_t count)
{
    // The source must lie outside this image's own block, because the resize may reallocate it
    // before the copy.
    resizePixels(count);
    if (count > 0)
        std::memcpy(pixels(), bytes, size_t(count));
}

void ImageBuffer::freePixels()
{
    flags_ = 0;
    width_ = height_ = bytesPerPixel_ = rowBytes_ = 0;
    resizePixels(0);
    data_.shrink_to_fit();
}

void ImageBuffer::setGeometry(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t rowBytes)
{
    width_ = width;
    height_ = height;
    bytesPerPixel_ = bytesPerPixel;
    rowBytes_ = rowBytes;
}

void ImageBuffer::setSize(bool withAlpha, int32_t height, int32_t width)
{
    width_ = width;
    height_ = height;
    flags_ = withAlpha ? (flags_ | kAlpha) : (flags_ & ~kAlpha);
    flags_ &= ~kRunLength;
    bytesPerPixel_ = withAlpha ? 4 : 3;
    rowBytes_ = width * bytesPerPixel_;
    // Bytes already in the block are not cleared, so a reused image shows old data until the
    // caller writes its pixels. Rows are unpadded: 5 by 2 without alpha gives 15 bytes per row and
    // 30 in all.
    resizePixels(rowBytes_ * height);
}

// An image that already has alpha keeps its values; alphaValue goes only into a newly added
// channel.
void ImageBuffer::setAlphaChannel(bool withAlpha, uint8_t alphaValue)
{
    const size_t count = size_t(width_) * size_t(height_);
    if (withAlpha && !hasAlpha() && bytesPerPixel_ == 3) {
        resizePixels(int32_t(count * 4));
        uint8_t* p = pixels();
        // Widening runs from the last pixel and the highest byte down, as targets lie at or beyond
        // their sources: pixel 2 moves from bytes 6-8 to 8-10. Going forwards would overwrite
        // pixels not yet read.
        for (size_t i = count; i-- > 0;) {
            p[i * 4 + 3] = alphaValue;
            p[i * 4 + 2] = p[i * 3 + 2];
            p[i * 4 + 1] = p[i * 3 + 1];
            p[i * 4 + 0] = p[i * 3 + 0];
        }
        bytesPerPixel_ = 4;
        rowBytes_ = width_ * 4;
        flags_ |= kAlpha;
    } else if (!withAlpha && hasAlpha() && bytesPerPixel_ == 4) {
        uint8_t* p = pixels();
        for (size_t i = 0; i < count; ++i) {
            p[i * 3 + 0] = p[i * 4 + 0];
            p[i * 3 + 1] = p[i * 4 + 1];
            p[i * 3 + 2] = p[i * 4 + 2];
        }
        resizePixels(int32_t(count * 3));
        bytesPerPixel_ = 3;
        rowBytes_ = width_ * 3;
        flags_ &= ~kAlpha;
    }
}

void ImageBuffer::convertFrom(const ImageBuffer& source)
{
    if (source.width_ <= 0 || source.height_ <= 0)
        return;
    ImageBuffer plain;
    const ImageBuffer* from = &source;
    if (source.runLength()) {
        plain = source;
        plain.decodeRLE();
        from = &plain;
    }
    setSize(false, from->height_, from->width_);
    flags_ = 0;
    const size_t count = size_t(width_) * size_t(height_);
    const int32_t bpp = from->bytesPerPixel_;
    // Too few source bytes give a black image of the same size instead of a read past the end.
    if (bpp < 3 || size_t(from->pixelByteCount_) < count * size_t(bpp)) {
        std::memset(pixels(), 0, size_t(pixelByteCount_));
        return;
    }
    for (size_t i = 0; i < count; ++i)
        std::memcpy(pixels() + i * 3, from->pixels() + i * size_t(bpp), 3);
}

void ImageBuffer::writeTgaHeader()
{
    uint8_t* h = data();
    std::memset(h, 0, kHeaderSize);
    h[2] = runLength() ? 10 : 2;
    h[12] = uint8_t(width_);
    h[13] = uint8_t(width_ >> 8);
    h[14] = uint8_t(height_);
    h[15] = uint8_t(height_ >> 8);
    h[16] = hasAlpha() ? 32 : 24;
    h[17] = uint8_t(0x20 | (hasAlpha() ? 8 : 0));
}

void ImageBuffer::decodeRLE()
{
    if (!runLength())
        return;
    const int32_t bpp = bytesPerPixel_;
    const size_t total = size_t(width_) * size_t(height_) * size_t(bpp > 0 ? bpp : 0);
    std::vector<uint8_t> out(total);
    const uint8_t* in = pixels();
    const size_t inSize = size_t(pixelByteCount_);
    const size_t pixel = size_t(bpp > 0 ? bpp : 0);
    size_t at = 0, written = 0;
    // A packet never writes past the image; the expansion stops where the encoded data ends.
    while (pixel > 0 && written < total && at < inSize) {
        const uint8_t header = in[at++];
        // Header 0x83 repeats the next pixel 4 times; 0x02 is followed by 3 separate pixels.
        const size_t count = size_t(header & 0x7F) + 1;
        const bool repeat = (header & 0x80) != 0;
        bool ended = false;
        for (size_t k = 0; k < count && written < total; ++k) {
            if (at + pixel > inSize) {
                ended = true;
                break;
            }
            std::memcpy(out.data() + written, in + at, pixel);
            written += pixel;
            if (!repeat)
                at += pixel;
        }
        if (ended)
            break;
        if (repeat)
            at += pixel;
    }
    setPixelBytes(out.data(), int32_t(out.size()));
    rowBytes_ = width_ * bpp;
    flags_ &= ~kRunLength;
}

} // namespace qm
