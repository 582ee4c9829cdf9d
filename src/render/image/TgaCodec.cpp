/*
 * Accepts two exact TGA header forms and moves their pixels into an ImageBuffer with the top row
 * first. Header, depth and size are all checked before the image is touched, so a refused file
 * leaves it as it was. Uncompressed rows are copied directly, run-length data from a top-down file
 * is handed over still packed, and bottom-up run-length data is unpacked first so that its rows
 * can be turned over.
 */
#include "render/image/TgaCodec.h"

#include "render/image/ImageBuffer.h"

#include <cstring>
#include <vector>

namespace qm {

namespace {

uint16_t u16At(const uint8_t* p)
{
    // The low byte comes first: 0x80 0x02 reads as 128 + 512 = 640.
    return uint16_t(p[0] | p[1] << 8);
}

void copyRowsReversed(const uint8_t* source, uint8_t* target, int32_t rowBytes, int32_t height)
{
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(target + size_t(row) * size_t(rowBytes), source + size_t(height - 1 - row) * size_t(rowBytes),
                    size_t(rowBytes));
}

} // namespace

bool TgaCodec::isTga(const uint8_t* data, uint32_t size)
{
    if (!data || size < uint32_t(kHeaderSize))
        return false;
    // A zero id length and no colour map mean that the pixels start right after the 18 header
    // bytes, which loadTGA relies on.
    static const uint8_t plain[7] = {0, 0, 2, 0, 0, 0, 0};
    static const uint8_t rle[7] = {0, 0, 10, 0, 0, 0, 0};
    return std::memcmp(data, plain, 7) == 0 || std::memcmp(data, rle, 7) == 0;
}

bool TgaCodec::loadTGA(const uint8_t* data, uint32_t size, ImageBuffer& image)
{
    if (!isTga(data, size))
        return false;
    const bool runLength = data[2] == 10;
    const int32_t width = u16At(data + 12);
    const int32_t height = u16At(data + 14);
    const int32_t depth = data[16];
    const uint8_t descriptor = data[17];
    // Only true colour of 24 or 32 bits: other depths would be read with the wrong layout.
    if (depth != 24 && depth != 32)
        return false;
    const int32_t bpp = depth / 8;
    const bool alpha = (descriptor & 0x0F) == 8 || depth == 32;
    const bool bottomUp = (descriptor & 0x20) == 0;
    // The 64-bit product cannot wrap with two 16-bit sides; 4 x 4 at 24 bits gives 48.
    const uint64_t plainBytes = uint64_t(width) * uint64_t(height) * uint64_t(bpp);
    const uint32_t body = size - uint32_t(kHeaderSize);
    const uint8_t* pixels = data + kHeaderSize;
    if (!runLength && plainBytes > body)
        return false;
    // A packet of two bytes at least gives at most 128 pixels: more cannot come from this data.
    if (runLength && plainBytes > uint64_t(body) * 128)
        return false;

    image.setFlags((alpha ? ImageBuffer::kAlpha : 0u) | (runLength ? ImageBuffer::kRunLength : 0u));
    image.setGeometry(width, height, bpp, width * bpp);
    if (runLength) {
        image.setPixelBytes(pixels, int32_t(body));
        // Packed data has no fixed row length, so the packed size takes its place.
        image.setGeometry(width, height, bpp, int32_t(body));
        if (bottomUp) {
            image.decodeRLE();
            // A second buffer is needed because memcpy does not allow overlapping rows.
            std::vector<uint8_t> flipped(size_t(image.pixelByteCount()));
            copyRowsReversed(image.pixels(), flipped.data(), image.rowBytes(), height);
            image.setPixelBytes(flipped.data(), int32_t(flipped.size()));
        }
        return true;
    }
    image.resizePixels(int32_t(plainBytes));
    if (bottomUp)
        copyRowsReversed(pixels, image.pixels(), width * bpp, height);
    else
        std::memcpy(image.pixels(), pixels, size_t(plainBytes));
    return true;
}

} // namespace qm
