/*
 * Holds an exclusive flock on a file named after the game, with the open descriptor in fd_ as the
 * mark of holding it. acquire creates the folders, opens and checks the file, then tries the lock
 * without waiting.
 */
#include "platform/os/SingleInstance.h"

#include "platform/os/SystemFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qm::os {
namespace {

constexpr const char* kLockFolder = "/Games";

bool makeFolder(const std::string& path)
{
    struct stat st;
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
    // A folder that already exists is fine, also when another instance has just made it.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

SingleInstance::~SingleInstance()
{
    // Closing the descriptor releases the lock. The file stays, since removing it could let two
    // processes lock different files under one name.
    if (fd_ >= 0)
        ::close(fd_);
}

std::string SingleInstance::lockPath(std::string_view name)
{
    const std::string folder = nativeDataFolder();
    if (folder.empty())
        return {};
    return (folder + kLockFolder + "/").append(name) + ".lock";
}

SingleInstance::Outcome SingleInstance::acquire(std::string_view name)
{
    // A lock already held answers at once, whatever name is passed.
    if (fd_ >= 0)
        return Outcome::Acquired;
    failure_.clear();
    const std::string folder = nativeDataFolder();
    if (folder.empty()) {
        failure_ = "no user data folder (neither XDG_DATA_HOME nor a home folder)";
        return Outcome::Unavailable;
    }
    const std::string path = lockPath(name);
    const auto refuse = [&](const char* what) {
        failure_ = "[" + path + "]: " + what;
        return Outcome::Unavailable;
    };
    if (!createFolders(folder) || !makeFolder(folder + kLockFolder))
        return refuse(std::strerror(errno));
    // Never through a link, and never anything but a plain file (a FIFO would block).
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return refuse(errno == ELOOP ? "the lock file is a link" : std::strerror(errno));
    struct stat st;
    // Checks the file that was opened, not whatever the path names by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("the lock file is not a plain file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno, and the value decides between HeldByAnother and
        // Unavailable.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Outcome::HeldByAnother;
        return refuse(std::strerror(error));
    }
    fd_ = fd;
    return Outcome::Acquired;
}

} // namespace qm::os
