#include "platform/movie/FileRange.h"

#include "platform/os/File.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qm::movie {

bool FileRange::valid() const
{
    return file && offset >= 0 && length > 0 && length <= file->size() - offset;
}

std::int64_t FileRange::read(std::int64_t position, void* destination, std::int64_t count) const
{
    if (!file || position < 0 || count <= 0 || position >= length)
        return 0;
    count = std::min(count, length - position);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(file->descriptor(), static_cast<char*>(destination) + done,
                                  static_cast<size_t>(count - done), offset + position + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace qm::movie
