/*
 * Decodes a true-colour TGA from memory into one top-down level. The header is checked first, then
 * the optional ID and colour map are skipped, and the pixels are copied or unpacked into a buffer
 * in file order. A second pass puts rows and pixels in the standard order. The outputs are
 * assigned at the very end, so a rejected file leaves them untouched.
 */
#include "platform/gfx/texture/TgaFile.h"

#include <algorithm>
#include <cstring>

namespace qm::gfx {

namespace {

constexpr std::size_t kHeaderBytes = 18;
// Keeps the size sums small: 16384 x 16384 x 4 bytes is 2^30, which fits even a 32-bit size_t.
constexpr std::uint32_t kMaxEdge = 16384;
constexpr std::uint8_t kUncompressed = 2;
constexpr std::uint8_t kRunLength = 10;
constexpr std::uint8_t kRightToLeft = 0x10;
constexpr std::uint8_t kTopDown = 0x20;

// Little-endian: bytes 0x40 0x01 give 320. The caller must have checked that at + 1 is inside the
// data.
std::uint32_t u16(std::span<const std::uint8_t> d, std::size_t at)
{
    return d[at] | static_cast<std::uint32_t>(d[at + 1]) << 8;
}

// Run-length packets: a header byte (bit 7 a run of one pixel, else raw pixels) and a count
// of (header & 0x7F) + 1; packets may cross rows.
bool unpackRuns(std::span<const std::uint8_t> data, std::size_t at, std::size_t pixelBytes, std::vector<std::uint8_t>& out)
{
    std::size_t written = 0;
    // The size of out sets how much is decoded; bytes left in the data after that are ignored.
    while (written < out.size()) {
        if (at >= data.size())
            return false;
        const std::uint8_t header = data[at++];
        const std::size_t count = std::size_t{header & 0x7Fu} + 1;
        const std::size_t bytes = count * pixelBytes;
        // A packet that would run past the end of the image makes the file invalid; it is not cut
        // short.
        if (bytes > out.size() - written)
            return false;
        // For 24-bit pixels, header 0x83 reads 3 bytes and writes them 4 times, while 0x03 reads
        // 12 bytes and copies them once.
        if (header & 0x80) {
            if (pixelBytes > data.size() - at)
                return false;
            for (std::size_t i = 0; i < count; ++i)
                std::memcpy(out.data() + written + i * pixelBytes, data.data() + at, pixelBytes);
            at += pixelBytes;
        } else {
            if (bytes > data.size() - at)
                return false;
            std::memcpy(out.data() + written, data.data() + at, bytes);
            at += bytes;
        }
        written += bytes;
    }
    return true;
}

} // namespace

bool TgaFile::parse(std::span<const std::uint8_t> data, DdsImage& out, std::vector<std::uint8_t>& pixels)
{
    if (data.size() < kHeaderBytes)
        return false;
    const std::uint8_t idLength = data[0];
    const std::uint8_t mapType = data[1];
    const std::uint8_t type = data[2];
    // Counts entries, not bytes: 256 entries of 24 bits make 768 bytes to skip.
    const std::uint32_t mapLength = u16(data, 5);
    const std::uint8_t mapEntryBits = data[7];
    const std::uint32_t width = u16(data, 12);
    const std::uint32_t height = u16(data, 14);
    const std::uint8_t bits = data[16];
    const std::uint8_t descriptor = data[17];
    if ((type != kUncompressed && type != kRunLength) || mapType > 1 || (bits != 24 && bits != 32) || width == 0
        || height == 0 || width > kMaxEdge || height > kMaxEdge)
        return false;
    const std::size_t pixelBytes = bits / 8u;
    // A colour map in a true-colour file is skipped.
    const std::size_t mapBytes = mapType ? std::size_t{mapLength} * ((mapEntryBits + 7u) / 8u) : 0;
    const std::size_t at = kHeaderBytes + idLength + mapBytes;
    // Without this test the subtraction for remaining would wrap to a huge value.
    if (at > data.size())
        return false;
    const std::size_t count = std::size_t{width} * height;
    // For run-length data the test below is just a lower bound: 300 pixels of 24 bits need at
    // least 3 packets, or 12 bytes. unpackRuns still checks every packet.
    const std::size_t remaining = data.size() - at;
    // The data must be able to hold the image before anything is allocated: raw pixels, or
    // one packet of at most 128 pixels for each (1 + pixelBytes) bytes.
    if (type == kUncompressed ? count * pixelBytes > remaining : (count + 127) / 128 > remaining / (1 + pixelBytes))
        return false;
    std::vector<std::uint8_t> stored(count * pixelBytes);
    if (type == kUncompressed)
        std::memcpy(stored.data(), data.data() + at, stored.size());
    else if (!unpackRuns(data, at, pixelBytes, stored))
        return false;
    // Rows go top row first, each left to right.
    const std::size_t rowBytes = std::size_t{width} * pixelBytes;
    std::vector<std::uint8_t> decoded(stored.size());
    for (std::uint32_t y = 0; y < height; ++y) {
        // Without the top-down bit the file starts with the bottom row: at height 3, output row 0
        // comes from stored row 2.
        const std::uint32_t from = descriptor & kTopDown ? y : height - 1 - y;
        const std::uint8_t* src = stored.data() + from * rowBytes;
        std::uint8_t* dst = decoded.data() + y * rowBytes;
        if (descriptor & kRightToLeft) {
            // Mirrors whole pixels and keeps their byte order, blue first, as both output formats
            // have it in memory.
            for (std::uint32_t x = 0; x < width; ++x)
                std::memcpy(dst + x * pixelBytes, src + (width - 1 - x) * pixelBytes, pixelBytes);
        } else {
            std::memcpy(dst, src, rowBytes);
        }
    }
    DdsImage image;
    image.info = {width, height, 1, 1, bits == 32 ? Format::A8R8G8B8 : Format::R8G8B8, ResourceType::Texture,
                  ImageFileFormat::Tga};
    // The level must be taken from pixels after the move, because it views that buffer. The caller
    // has to keep pixels alive and unresized while out is in use.
    pixels = std::move(decoded);
    image.levels.push_back(pixels);
    out = std::move(image);
    return true;
}

} // namespace qm::gfx
