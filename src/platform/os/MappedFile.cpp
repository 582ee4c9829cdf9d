/*
 * Maps a regular file into memory through a single shared view. open keeps a descriptor, mapView
 * replaces the previous view with one over that descriptor, and close drops both, so a view needs
 * an open file first. A failure returns false and leaves an errno value in lastError_, which a
 * later success does not clear.
 */
#include "platform/os/MappedFile.h"

#include "platform/os/NativePath.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace qm::os {

MappedFile::~MappedFile()
{
    close();
}

bool MappedFile::open(std::string_view path, bool writable)
{
    close();
    const std::string native = toNativePath(path);
    const int fd = ::open(native.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        lastError_ = EINVAL;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    writable_ = writable;
    return true;
}

bool MappedFile::mapView(uint32_t offset, uint32_t size)
{
    if (fd_ < 0) {
        lastError_ = EBADF;
        return false;
    }
    // The old view goes before the checks below, so a call that fails them leaves no view at all.
    unmapView();
    // mmap needs an aligned start, so the view begins at the boundary at or below offset and data_
    // is moved forward by the rest. Offset 70000 gives skip 4464 and start 65536; a size of 100
    // then maps 4564 bytes.
    const uint32_t skip = offset % kAllocationGranularity;
    const uint64_t start = uint64_t(offset) - skip;
    const uint64_t length = uint64_t(skip) + size;
    struct stat st;
    // A view past the end of the file would fault on access instead of failing here.
    if (size == 0 || ::fstat(fd_, &st) != 0 || uint64_t(offset) + size > uint64_t(st.st_size)) {
        lastError_ = EINVAL;
        return false;
    }
    const int protection = writable_ ? (PROT_READ | PROT_WRITE) : PROT_READ;
    void* view = ::mmap(nullptr, size_t(length), protection, MAP_SHARED, fd_, off_t(start));
    if (view == MAP_FAILED) {
        lastError_ = errno;
        return false;
    }
    viewBase_ = view;
    viewLength_ = size_t(length);
    viewSize_ = size;
    data_ = static_cast<uint8_t*>(view) + skip;
    return true;
}

void MappedFile::unmapView()
{
    if (viewBase_)
        ::munmap(viewBase_, viewLength_);
    viewBase_ = nullptr;
    viewLength_ = 0;
    viewSize_ = 0;
    data_ = nullptr;
}

void MappedFile::close()
{
    unmapView();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    writable_ = false;
}

} // namespace qm::os
