#pragma once

#include <string>
#include <string_view>

namespace qm::os {

// One running instance per user and game: an exclusive lock on "<name>.lock" in the
// user's own data folder ($XDG_DATA_HOME, else ~/.local/share), in its "Games" folder
// beside the games' user folders. It depends on nothing else in the environment, so
// every run of one user finds the same file. The file is never opened through a link.
// The lock is held until the object is destroyed, or the process ends.
class SingleInstance {
public:
    enum class Outcome {
        Acquired,
        HeldByAnother, // another process holds the lock
        Unavailable,   // no lock file could be opened: see failure()
    };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Outcome acquire(std::string_view name);
    bool held() const { return fd_ >= 0; }
    // Why the last acquire answered Unavailable, naming the path.
    const std::string& failure() const { return failure_; }

    // The native path of the lock file for a name; empty without a data folder.
    static std::string lockPath(std::string_view name);

private:
    int fd_ = -1;
    std::string failure_;
};

} // namespace qm::os
