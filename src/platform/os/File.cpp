#include "platform/os/File.h"

#include "platform/os/NativePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qm::os {

// A written file reaches the disk before it is closed.
File::~File()
{
    if (writable())
        flush();
    ::close(fd_);
}

// Only a regular file is opened. The open itself does not wait (a FIFO would block it until
// another process opened its other end); the descriptor blocks again once it is known to be
// a regular file.
std::unique_ptr<File> File::open(std::string_view path, Mode mode)
{
    const std::string native = toNativePath(path);
    const int flags = mode == Mode::Read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    const int fd = ::open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return nullptr;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<File>(new File(fd, mode));
}

namespace {

// Repeats a partial read or write until `length` bytes moved, the end, or an error.
template <typename Step>
int64_t transfer(int64_t length, Step step)
{
    int64_t done = 0;
    while (done < length) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

int64_t File::read(void* destination, int64_t length)
{
    return transfer(length, [&](int64_t done) {
        return ::read(fd_, static_cast<char*>(destination) + done, size_t(length - done));
    });
}

int64_t File::readAt(int64_t position, void* destination, int64_t length) const
{
    return transfer(length, [&](int64_t done) {
        return ::pread(fd_, static_cast<char*>(destination) + done, size_t(length - done), position + done);
    });
}

int64_t File::write(const void* source, int64_t length)
{
    return transfer(length, [&](int64_t done) {
        return ::write(fd_, static_cast<const char*>(source) + done, size_t(length - done));
    });
}

int64_t File::tell() const
{
    return ::lseek(fd_, 0, SEEK_CUR);
}

int64_t File::seek(int64_t position)
{
    return ::lseek(fd_, position, SEEK_SET);
}

int64_t File::size() const
{
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? st.st_size : 0;
}

bool File::flush()
{
    return ::fsync(fd_) == 0;
}

} // namespace qm::os
