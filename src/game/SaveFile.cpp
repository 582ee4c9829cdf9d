/*
 * Builds and takes apart save files: a JPEG of n bytes, 12 bytes of magic number and header value,
 * a 9-byte block header with its data, and a 12-byte trailer. A writer calls writeSaveHeader,
 * writeSaveBlock and writeSaveTrailer in that order, because the first stores the JPEG size that
 * the last repeats. A reader of the engine state runs checkSaveFile first, since unpackSaveState
 * and readSaveState use the lengths in its SaveLayout without checking them again. The JPEG's end
 * is found from the trailer and not from the picture.
 */
#include "game/SaveFile.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "render/image/ImageCodecs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qm {

namespace {

// Low byte first on every machine: 04 DE 70 9A gives 0x9A70DE04. The caller must make sure that
// four bytes stand at `at`.
uint32_t u32At(const uint8_t* bytes, int64_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

double f64At(const uint8_t* bytes, int64_t at)
{
    const uint64_t bits = uint64_t(u32At(bytes, at)) | uint64_t(u32At(bytes, at + 4)) << 32;
    double value = 0.0;
    // Copying the bits keeps the exact double without reading one type through another's pointer.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Moves the stream, so callers seek again before their own reads; `value` is untouched on failure.
bool readU32At(DataStream& stream, int32_t at, uint32_t& value)
{
    uint8_t bytes[4];
    if (stream.setPosition(at) != at || stream.read(bytes, 4) != 4)
        return false;
    value = u32At(bytes, 0);
    return true;
}

// The most zlib's compression can make of that many bytes: a longer block is not one, and is
// refused before it is read.
uint64_t packedBound(uint32_t unpacked)
{
    // Summed in 64 bits so lengths near 4 GiB cannot wrap. For 1048576 bytes: 1048576 + 256 + 64 +
    // 0 + 13 = 1048909.
    return uint64_t(unpacked) + (unpacked >> 12) + (unpacked >> 14) + (unpacked >> 25) + 13;
}

// The layout guarantees a block of exactly this length, so unpack never takes the bytes bare.
bool unpackBlock(const uint8_t* block, const SaveLayout& layout, MemoryStream& state)
{
    const int32_t length = kSaveBlockHeader + int32_t(layout.stored);
    // Both lengths must agree: the whole block is consumed and exactly the promised bytes come
    // out.
    if (state.unpack(block, length) != length || uint32_t(state.size()) != layout.unpacked)
        return false;
    state.setPosition(0);
    return true;
}

// A picture smaller than the least save file (a dark frame encodes to a few hundred bytes)
// gets a comment segment after its start marker: viewers skip it, and the save stays one
// the reader accepts.
bool padToMinimum(MemoryStream& jpeg)
{
    if (jpeg.size() >= kSaveMinSize)
        return true;
    if (jpeg.size() < 2 || jpeg.data()[0] != 0xFF || jpeg.data()[1] != 0xD8)
        return false;
    // A segment needs at least 4 bytes, marker and length. A 600-byte JPEG gets 424 and ends at
    // 1024; one of 1023 bytes gets 4 and ends at 1027. Padding is at most 1022, so its length fits
    // the 16-bit field.
    const int32_t padding = std::max<int32_t>(kSaveMinSize - jpeg.size(), 4);
    std::vector<uint8_t> bytes(jpeg.data(), jpeg.data() + jpeg.size());
    std::vector<uint8_t> comment(size_t(padding), 0);
    comment[0] = 0xFF;
    comment[1] = 0xFE;
    // JPEG lengths are high byte first and count themselves but not the marker: padding of 424
    // stores 422, as 01 A6.
    comment[2] = uint8_t((padding - 2) >> 8);
    comment[3] = uint8_t(padding - 2);
    bytes.insert(bytes.begin() + 2, comment.begin(), comment.end());
    jpeg.release();
    return jpeg.write(bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
}

} // namespace

bool isSaveFile(DataStream& stream)
{
    const int32_t size = stream.size();
    uint32_t jpegSize = 0;
    uint32_t magic[3] = {};
    // The 64-bit sum keeps a huge JPEG size from wrapping past the test, and the 4 leaves room for
    // the magic number after the JPEG. The minimum size keeps the trailer offsets from going
    // negative.
    if (size < kSaveMinSize || !readU32At(stream, size - 8, jpegSize) || uint64_t(jpegSize) + 4 > uint64_t(size) ||
        jpegSize > kSaveMaxJpegSize)
        return false;
    if (!readU32At(stream, size - 4, magic[0]) || !readU32At(stream, size - 12, magic[1]) ||
        !readU32At(stream, int32_t(jpegSize), magic[2]))
        return false;
    return magic[0] == kSaveMagic && magic[1] == kSaveMagic && magic[2] == kSaveMagic;
}

// Header means the frame of the file is wrong; Block means the frame holds but the packed state
// does not fit it. On Block the JPEG size and header value in `layout` are already filled in.
SaveFault checkSaveFile(DataStream& file, SaveLayout& layout)
{
    const int32_t size = file.size();
    if (size < kSaveMinSize || !isSaveFile(file))
        return SaveFault::Header;
    uint32_t n = 0;
    if (!readU32At(file, size - 8, n) || n < 4 || uint64_t(n) + kSaveHeaderTail + kSaveTrailerSize > uint64_t(size))
        return SaveFault::Header;
    uint8_t tail[kSaveHeaderTail + kSaveBlockHeader];
    // A file too short for a block header still yields its header value, so only the first 12
    // bytes are read then.
    const int32_t tailBytes = uint64_t(n) + kSaveHeaderTail + kSaveBlockHeader + kSaveTrailerSize > uint64_t(size)
                                  ? kSaveHeaderTail
                                  : int32_t(sizeof tail);
    if (file.setPosition(int32_t(n)) != int32_t(n) || file.read(tail, tailBytes) != tailBytes)
        return SaveFault::Header;
    layout.jpegSize = n;
    layout.headerValue = f64At(tail, 4);
    if (tailBytes == kSaveHeaderTail)
        return SaveFault::Block;
    layout.method = tail[kSaveHeaderTail];
    layout.stored = u32At(tail, kSaveHeaderTail + 1);
    layout.unpacked = u32At(tail, kSaveHeaderTail + 5);
    // The parts must fill the file exactly: a JPEG of 2000 bytes and 5000 stored bytes need 2000 +
    // 12 + 9 + 5000 + 12 = 7033.
    const uint64_t expected =
        uint64_t(n) + kSaveHeaderTail + kSaveBlockHeader + uint64_t(layout.stored) + kSaveTrailerSize;
    uint32_t blockEnd = 0;
    // The comparison with the file's size comes before the cast, so `expected` fits an int32_t by
    // then.
    if (layout.method > 1 || expected != uint64_t(size) || layout.unpacked > MemoryStream::kMaxUnpackedSize ||
        !readU32At(file, int32_t(expected) - kSaveTrailerSize, blockEnd) || blockEnd != kSaveMagic)
        return SaveFault::Block;
    // A stored block has two equal lengths; a compressed one may exceed its unpacked length only
    // by zlib's overhead.
    if (layout.method == 0 ? layout.unpacked != layout.stored : layout.stored > packedBound(layout.unpacked))
        return SaveFault::Block;
    return SaveFault::None;
}

SaveFault checkSaveLayout(const uint8_t* bytes, int32_t size, SaveLayout& layout)
{
    if (!bytes)
        return SaveFault::Header;
    MemoryStream view(bytes, size);
    return checkSaveFile(view, layout);
}

bool unpackSaveState(const uint8_t* bytes, const SaveLayout& layout, MemoryStream& state)
{
    // No size is passed, so `bytes` must be the same whole file for which checkSaveLayout returned
    // None.
    return unpackBlock(bytes + layout.jpegSize + kSaveHeaderTail, layout, state);
}

bool readSaveState(DataStream& file, const SaveLayout& layout, MemoryStream& state)
{
    const int32_t start = int32_t(layout.jpegSize) + kSaveHeaderTail;
    // A checked layout keeps this allocation below the file's size.
    std::vector<uint8_t> block(size_t(kSaveBlockHeader) + layout.stored);
    return file.setPosition(start) == start &&
           file.read(block.data(), int32_t(block.size())) == int32_t(block.size()) &&
           unpackBlock(block.data(), layout, state);
}

int32_t writeSaveHeader(DataStream& stream, SaveHeader& header)
{
    if (header.screenshot.pixelByteCount() <= 0)
        return -1;
    MemoryStream jpeg;
    if (!writeJpegToStream(header.screenshot, kSaveJpegQuality, jpeg) || jpeg.size() <= 0)
        return -1;
    // Padding must come before the size is taken: the trailer repeats that size, and readers look
    // for the magic number at that offset.
    if (!padToMinimum(jpeg))
        return -1;
    header.jpegSize = uint32_t(jpeg.size());
    StreamWriter writer(stream);
    uint64_t bits = 0;
    std::memcpy(&bits, &header.headerValue, sizeof bits);
    writer.bytes(jpeg.data(), jpeg.size()).u32(kSaveMagic).u64(bits);
    return writer.result();
}

int32_t writeSaveBlock(DataStream& stream, MemoryStream& state)
{
    const int32_t unpacked = state.size();
    MemoryStream packed;
    if (state.writePacked(packed, true, kSaveZlibLevel) < 0)
        return -1;
    // A failed compression leaves bare bytes: they go in as a stored block.
    const bool isBlock = packed.size() >= kSaveBlockHeader && packed.data()[0] == 1 &&
                         uint64_t(u32At(packed.data(), 1)) + kSaveBlockHeader == uint64_t(packed.size());
    StreamWriter writer(stream);
    if (isBlock) {
        writer.bytes(packed.data(), packed.size());
    } else {
        // Method 0 with the same length twice, as checkSaveFile demands; an empty state is these
        // nine bytes alone.
        writer.u8(0).u32(uint32_t(unpacked)).u32(uint32_t(unpacked));
        if (unpacked > 0)
            writer.bytes(packed.data(), packed.size());
    }
    return writer.result();
}

int32_t writeSaveTrailer(DataStream& stream, const SaveHeader& header)
{
    StreamWriter writer(stream);
    // Readers count from the file's end: magic numbers at -12 and -4, JPEG size at -8. It must be
    // the size writeSaveHeader set.
    writer.u32(kSaveMagic).u32(header.jpegSize).u32(kSaveMagic);
    return writer.result();
}

int32_t readSaveHeader(DataStream& stream, SaveHeader& header)
{
    if (!isSaveFile(stream))
        return -1;
    uint32_t n = 0;
    if (!readU32At(stream, stream.size() - 8, n) || n < 4)
        return -1;
    // isSaveFile has capped n at kSaveMaxJpegSize, which bounds this allocation.
    std::vector<uint8_t> jpeg(n);
    if (stream.setPosition(0) != 0 || stream.read(jpeg.data(), int32_t(n)) != int32_t(n))
        return -1;
    header.screenshot.freePixels();
    if (!loadImageFromMemory(n, header.screenshot, jpeg.data(), false))
        return -1;
    // The JPEG read left the stream at offset n, where the magic number and header value follow.
    StreamReader reader(stream);
    header.jpegSize = n;
    header.magic = reader.u32();
    const uint64_t bits = reader.u64();
    if (!reader.ok())
        return -1;
    std::memcpy(&header.headerValue, &bits, sizeof bits);
    return int32_t(n) + kSaveHeaderTail;
}

} // namespace qm
