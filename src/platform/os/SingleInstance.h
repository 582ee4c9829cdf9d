#pragma once

#include <string>
#include <string_view>

namespace qm::os {

// One running instance per user: an exclusive lock on a file named after the
// instance name, in $XDG_RUNTIME_DIR, else (or when it cannot be opened there) in the
// temporary folder with the user's id appended. The lock file is never opened
// through a link. The lock is held until the object is destroyed, or the process ends.
class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process holds the lock, or when no lock file can be opened.
    bool acquire(std::string_view name);
    bool held() const { return fd_ >= 0; }

    // The native path of the lock file for a name.
    static std::string lockPath(std::string_view name);
    static std::string temporaryLockPath(std::string_view name);

private:
    int fd_ = -1;
};

} // namespace qm::os
