#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm::os {

// An open file. Paths are engine paths (see NativePath.h).
class File {
public:
    enum class Mode { Read, Write };

    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reading opens an existing file; writing creates it anew (empties an existing one).
    // Null when the file cannot be opened or is no regular file (a folder, FIFO, socket or
    // device), without waiting on it.
    static std::unique_ptr<File> open(std::string_view path, Mode mode);

    // Bytes moved; 0 at the end of the file or on failure.
    int64_t read(void* destination, int64_t length);
    // Reads at `position` without moving the file's position.
    int64_t readAt(int64_t position, void* destination, int64_t length) const;
    int64_t write(const void* source, int64_t length);
    int64_t tell() const;
    int64_t seek(int64_t position);
    int64_t size() const;
    bool flush();
    bool writable() const { return mode_ == Mode::Write; }
    int descriptor() const { return fd_; }

private:
    File(int fd, Mode mode) : fd_(fd), mode_(mode) {}
    int fd_;
    Mode mode_;
};

} // namespace qm::os
