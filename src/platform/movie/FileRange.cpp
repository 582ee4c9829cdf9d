/*
 * Presents part of a larger file as if it were a file starting at position 0.
 */
#include "platform/movie/FileRange.h"

#include "platform/os/File.h"

#include <algorithm>

namespace qm::movie {

bool FileRange::valid() const
{
    // Subtracting the offset avoids the overflow that offset + length could cause.
    return file && offset >= 0 && length > 0 && length <= file->size() - offset;
}

std::int64_t FileRange::read(std::int64_t position, void* destination, std::int64_t count) const
{
    if (!file || position < 0 || count <= 0 || position >= length)
        return 0;
    // With length 100, asking for 50 bytes at position 80 reads 20.
    return file->readAt(offset + position, destination, std::min(count, length - position));
}

std::int64_t readFileRange(const FileRange& range, std::int64_t position, void* destination, std::int64_t count)
{
    return range.read(position, destination, count);
}

} // namespace qm::movie
