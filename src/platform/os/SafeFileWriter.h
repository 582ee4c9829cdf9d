#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::os {

// Writes a file so that a crash or a full disk never costs the old one: the bytes go to
// ".<name>.tmp" beside it (created anew, never through a link), which is synced and then
// renamed over the target, and the folder is synced. Until commit succeeds the target is
// untouched; a writer dropped before that removes its temporary.
//
// Test switch: QM_FAULT_FILE_WRITE=<text>:<bytes> makes writes to a target whose name
// contains <text> fail with ENOSPC once <bytes> bytes were written.
class SafeFileWriter {
public:
    enum class Step { None, Create, Write, Sync, Rename, SyncFolder };

    // Removes a stale temporary of the target and creates a fresh one; see ok().
    explicit SafeFileWriter(std::string_view enginePath);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // False once any step failed (failedStep says which).
    bool ok() const { return failed_ == Step::None; }
    bool write(const void* bytes, int64_t length);
    // Syncs and closes the temporary, renames it over the target and syncs the folder.
    bool commit();

    Step failedStep() const { return failed_; }
    int error() const { return error_; }
    int64_t written() const { return written_; }
    const std::string& temporaryPath() const { return temporary_; }

    // The native temporary path used for an engine target path.
    static std::string temporaryFor(std::string_view enginePath);

private:
    bool fail(Step step, int error);
    void discard();

    std::string target_;
    std::string temporary_;
    std::string folder_;
    int fd_ = -1;
    int64_t written_ = 0;
    int64_t faultLimit_ = -1;
    bool committed_ = false;
    Step failed_ = Step::None;
    int error_ = 0;
};

} // namespace qm::os
