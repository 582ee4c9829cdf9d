#include "core/stream/WinFileStream.h"

#include "platform/os/File.h"

#include <algorithm>
#include <limits>

namespace qm {

WinFileStream::WinFileStream(std::unique_ptr<os::File> file) : file_(std::move(file)) {}

WinFileStream::~WinFileStream() = default;

std::unique_ptr<WinFileStream> WinFileStream::openForReading(std::string_view path)
{
    auto file = os::File::open(path, os::File::Mode::Read);
    return file ? std::unique_ptr<WinFileStream>(new WinFileStream(std::move(file))) : nullptr;
}

std::unique_ptr<WinFileStream> WinFileStream::openForWriting(std::string_view path)
{
    auto file = os::File::open(path, os::File::Mode::Write);
    return file ? std::unique_ptr<WinFileStream>(new WinFileStream(std::move(file))) : nullptr;
}

bool WinFileStream::writable() const
{
    return file_->writable();
}

bool WinFileStream::reserve(int32_t count)
{
    static const char kZeros[4096] = {};
    file_->seek(0);
    while (count > 0) {
        const int32_t n = std::min<int32_t>(count, sizeof kZeros);
        if (file_->write(kZeros, n) != n)
            break;
        count -= n;
    }
    return true;
}

int32_t WinFileStream::write(const void* source, int32_t length)
{
    if (!source || length <= 0)
        return 0;
    return int32_t(file_->write(source, length));
}

int32_t WinFileStream::read(void* destination, int32_t length)
{
    if (!destination || length <= 0)
        return 0;
    return int32_t(file_->read(destination, length));
}

int32_t WinFileStream::tell()
{
    return int32_t(file_->tell());
}

// A negative position is refused and the position stays, as on Windows.
int32_t WinFileStream::setPosition(int32_t position)
{
    return int32_t(position < 0 ? file_->tell() : file_->seek(position));
}

// A file past what a stream can address (2 GiB) has no size the stream could use: cut to 32
// bits it would read as some other, smaller file.
int32_t WinFileStream::size()
{
    const int64_t bytes = file_->size();
    return bytes < 0 || bytes > std::numeric_limits<int32_t>::max() ? -1 : int32_t(bytes);
}

} // namespace qm
