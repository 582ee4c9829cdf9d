#include "platform/os/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qm::os {
namespace {

std::string inFolder(const char* dir, std::string_view name)
{
    std::string path(dir);
    if (path.back() != '/')
        path += '/';
    return path.append(name);
}

const char* temporaryFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// Never through a link: the temporary folder is shared with every other user.
int openLock(const std::string& path)
{
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string SingleInstance::lockPath(std::string_view name)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir && *dir)
        return inFolder(dir, name);
    return temporaryLockPath(name);
}

std::string SingleInstance::temporaryLockPath(std::string_view name)
{
    // The user's id keeps one user's lock from refusing another user's run.
    return inFolder(temporaryFolder(), name) + "." + std::to_string(::getuid());
}

bool SingleInstance::acquire(std::string_view name)
{
    if (fd_ >= 0)
        return true;
    int fd = openLock(lockPath(name));
    if (fd < 0)
        fd = openLock(temporaryLockPath(name));
    if (fd < 0)
        return false; // a run that cannot lock may not go on: it would share the log
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

} // namespace qm::os
