#pragma once

#include <cstdint>

namespace qm::os {
class File;
}

namespace qm::movie {

// The bytes of one movie inside an open file, such as a packaged entry. The file stays
// owned by the caller and must outlive the movie; its own position is never moved.
struct FileRange {
    const os::File* file = nullptr;
    std::int64_t offset = 0;
    std::int64_t length = 0;

    bool valid() const;
    // Bytes copied from `position` (relative to the range), cut at its end; 0 on failure.
    std::int64_t read(std::int64_t position, void* destination, std::int64_t count) const;
};

// FileRange::read as a plain function, handed to the FFmpeg module, which links none of
// the program's own symbols.
using RangeReadFunction = std::int64_t (*)(const FileRange& range, std::int64_t position, void* destination,
                                           std::int64_t count);
std::int64_t readFileRange(const FileRange& range, std::int64_t position, void* destination, std::int64_t count);

} // namespace qm::movie
