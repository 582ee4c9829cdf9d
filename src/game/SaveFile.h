#pragma once

#include "render/image/ImageBuffer.h"

#include <cstdint>

namespace qm {

class DataStream;
class MemoryStream;

// A save file: a JPEG screenshot any viewer shows, then the magic number, the header value,
// the engine state as a packed block, and a trailer of magic number, JPEG size, magic number.
constexpr uint32_t kSaveMagic = 0x9A70DE04;
constexpr int32_t kSaveMinSize = 1024;
// The largest screenshot a save file holds: the game writes a few kilobytes; a trailer that
// claims more is not a save's, and its bytes are never read.
constexpr uint32_t kSaveMaxJpegSize = 64u * 1024 * 1024;
constexpr int32_t kSaveTrailerSize = 12;
constexpr int32_t kSaveJpegQuality = 60;
constexpr int32_t kSaveZlibLevel = 6;
// Magic number and header value after the JPEG, and the block's own header.
constexpr int32_t kSaveHeaderTail = 12;
constexpr int32_t kSaveBlockHeader = 9;

struct SaveHeader {
    uint32_t jpegSize = 0;
    ImageBuffer screenshot;
    uint32_t magic = kSaveMagic;
    double headerValue = 0.0;
};

// What the strict reader found in a whole save file.
struct SaveLayout {
    uint32_t jpegSize = 0;
    double headerValue = 0.0;
    uint8_t method = 0;
    uint32_t stored = 0;
    uint32_t unpacked = 0;
};

enum class SaveFault {
    None,
    Header, // too short, trailer or magic numbers wrong: not a save file
    Block,  // the packed block disagrees with the file
};

// The trailer check of the listing: size, JPEG size within the file and at most
// kSaveMaxJpegSize, three magic numbers.
bool isSaveFile(DataStream& stream);
// Every length of a save file checked against the others and the file's size, reading only
// the trailer, the header value and the block's header: a huge file costs nothing.
SaveFault checkSaveFile(DataStream& file, SaveLayout& layout);
// The same over a whole file in memory.
SaveFault checkSaveLayout(const uint8_t* bytes, int32_t size, SaveLayout& layout);
// The engine state of a checked file: the block inflated to exactly its unpacked size.
bool unpackSaveState(const uint8_t* bytes, const SaveLayout& layout, MemoryStream& state);
// The same, reading only the block from the file.
bool readSaveState(DataStream& file, const SaveLayout& layout, MemoryStream& state);

// The JPEG of the screenshot (quality 60), the magic number and the header value; -1 when the
// screenshot has no pixels or cannot be encoded. Sets the header's JPEG size.
int32_t writeSaveHeader(DataStream& stream, SaveHeader& header);
// The state as a packed block (zlib level 6; stored when it cannot be compressed).
int32_t writeSaveBlock(DataStream& stream, MemoryStream& state);
int32_t writeSaveTrailer(DataStream& stream, const SaveHeader& header);
// The trailer check, then the JPEG decoded into the screenshot and the header value read;
// leaves the stream at the packed block. Bytes read, or -1.
int32_t readSaveHeader(DataStream& stream, SaveHeader& header);

} // namespace qm
