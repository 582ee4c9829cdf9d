#include "platform/os/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace qm::os {

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string SingleInstance::lockPath(std::string_view name)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir)
        dir = std::getenv("TMPDIR");
    if (!dir || !*dir)
        dir = "/tmp";
    std::string path(dir);
    if (path.back() != '/')
        path += '/';
    return path.append(name);
}

bool SingleInstance::acquire(std::string_view name)
{
    if (fd_ >= 0)
        return true;
    const int fd = ::open(lockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no place for the lock: nothing to share it with either
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

} // namespace qm::os
