/*
 * Carries one file replacement through a fixed order of steps: the constructor creates the
 * temporary, write appends to it, and commit puts it in place. The first failure is recorded and
 * makes ok() false, after which write and commit refuse to go on. fd_ and committed_ tell the
 * destructor whether a temporary is left to remove.
 */
#include "platform/os/SafeFileWriter.h"

#include "platform/os/NativePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qm::os {

namespace {

std::string folderOf(const std::string& native)
{
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

std::string lastComponent(const std::string& native)
{
    const size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// The byte limit of the test-only write-fault switch for this file name, -1 when none.
int64_t faultLimitFor(const std::string& name)
{
    const char* value = std::getenv("QM_FAULT_FILE_WRITE");
    if (!value)
        return -1;
    const std::string text(value);
    // The last colon splits the value, so the text may contain colons itself. "save:100" sets a
    // limit of 100 bytes for names containing "save".
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || name.find(text.substr(0, colon)) == std::string::npos)
        return -1;
    char* end = nullptr;
    const long long limit = std::strtoll(text.c_str() + colon + 1, &end, 10);
    return end && *end == '\0' && limit >= 0 ? int64_t(limit) : -1;
}

bool syncFolder(const std::string& folder)
{
    // Syncing a file does not cover its entry in the folder, so the folder needs its own sync for
    // the rename to last.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

std::string SafeFileWriter::temporaryFor(std::string_view enginePath)
{
    const std::string native = toNativePath(enginePath);
    const std::string folder = folderOf(native);
    // The temporary sits in the target's folder, so the rename stays within one file system.
    // "/a.txt" gives "/.a.txt.tmp"; the root's own slash is dropped to avoid a double one.
    return (folder == "/" ? "" : folder) + "/." + lastComponent(native) + ".tmp";
}

SafeFileWriter::SafeFileWriter(std::string_view enginePath)
    : target_(toNativePath(enginePath)), temporary_(temporaryFor(enginePath)), folder_(folderOf(target_))
{
    const std::string name = lastComponent(target_);
    if (name.empty() || name == "." || name == "..") {
        fail(Step::Create, EINVAL);
        return;
    }
    faultLimit_ = faultLimitFor(name);
    // A temporary left by a crash goes first; unlink removes a planted link, not its target.
    if (::unlink(temporary_.c_str()) != 0 && errno != ENOENT) {
        fail(Step::Create, errno);
        return;
    }
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0)
        fail(Step::Create, errno);
}

SafeFileWriter::~SafeFileWriter()
{
    if (!committed_)
        discard();
}

bool SafeFileWriter::fail(Step step, int error)
{
    // Later failures do not overwrite the first, so error() keeps the original cause.
    if (failed_ == Step::None) {
        failed_ = step;
        error_ = error;
    }
    return false;
}

void SafeFileWriter::discard()
{
    // An open descriptor means the temporary is still this writer's to remove.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temporary_.c_str());
    }
}

bool SafeFileWriter::write(const void* bytes, int64_t length)
{
    if (!ok() || length < 0)
        return fail(Step::Write, EINVAL);
    const char* source = static_cast<const char*>(bytes);
    int64_t done = 0;
    while (done < length) {
        int64_t chunk = length - done;
        // With a limit of 10 and 8 bytes written, a chunk of 5 is cut to 2; the next turn has no
        // room left and fails, much as a filling disk would.
        if (faultLimit_ >= 0 && written_ + chunk > faultLimit_)
            chunk = faultLimit_ - written_;
        if (chunk <= 0)
            return fail(Step::Write, ENOSPC);
        const ssize_t n = ::write(fd_, source + done, size_t(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(Step::Write, n < 0 ? errno : ENOSPC);
        // A short write is not an error; the loop goes on from the byte reached.
        done += n;
        written_ += n;
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (!ok())
        return false;
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (::fsync(fd_) != 0)
        return fail(Step::Sync, errno);
    const int fd = fd_;
    // Cleared before the close, so the destructor cannot close the same descriptor number again.
    fd_ = -1;
    if (::close(fd) != 0) {
        ::unlink(temporary_.c_str());
        return fail(Step::Sync, errno);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        // Saved first because unlink may change errno.
        const int error = errno;
        ::unlink(temporary_.c_str());
        return fail(Step::Rename, error);
    }
    // From here the target has the new contents, so commit can still return false, with SyncFolder
    // as the failed step, after the replacement took place.
    committed_ = true;
    // The new name is in place; a failed folder sync only weakens what survives a crash.
    if (!syncFolder(folder_))
        return fail(Step::SyncFolder, errno);
    return true;
}

} // namespace qm::os
