#pragma once

#include <cstdint>

#include "platform/movie/FileRange.h"

namespace qm::movie {

// Reads a file range for FFmpeg's custom I/O through a position of its own, so the
// file's position is left alone. Offsets and sizes come from the decoder, which takes
// them from the file: every one is checked against the range.
struct RangeCursor {
    // FFmpeg's whence flags: answer the size; seek even if costly.
    static constexpr int kSizeQuery = 0x10000;
    static constexpr int kForce = 0x20000;

    FileRange range;
    RangeReadFunction readRange = nullptr;
    std::int64_t position = 0;

    // Bytes read, or FFmpeg's end-of-file error.
    static int read(void* cursor, std::uint8_t* buffer, int size);
    // The new position, the range's length for kSizeQuery, or an error for a target
    // outside the range or an unknown whence.
    static std::int64_t seek(void* cursor, std::int64_t offset, int whence);
};

} // namespace qm::movie
