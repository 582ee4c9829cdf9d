#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace qm::gfx {

// The calls a recording backend received, one line each, in order, numbered from 0. Written
// to a file as they come (flushed every frame and every few hundred lines, so that a killed
// run still leaves most of them, and at the end), nothing is kept. Else what a frame needs is
// kept in memory for tests: the lines of the frame in progress and of the last one presented
// (a frame ends with its "present(" line), at most kKeptLines of them, the newest.
class Transcript {
public:
    static constexpr size_t kKeptLines = size_t(1) << 18;

    Transcript() = default;
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Writes every later line to `path` instead of keeping it; false when the file cannot be made.
    bool writeTo(const std::string& path);

    void add(std::string line);
    // The number the next line gets: a mark to read the lines after.
    size_t count() const { return first_ + lines_.size(); }
    // The number of the oldest line kept (count() when none is).
    size_t firstKept() const { return first_; }
    // The lines kept from number `from` on (from the oldest kept when that one is gone).
    std::span<const std::string> since(size_t from) const;
    // Every line kept.
    std::span<const std::string> lines() const { return lines_; }
    // The lines of the last frame presented, its present line last; empty before the first.
    std::span<const std::string> lastFrame() const;
    // Every line kept, each followed by a newline.
    std::string text() const;
    // Forgets the lines kept; the numbering goes on.
    void clear();

private:
    static constexpr unsigned kFlushEvery = 256;

    void keep(std::string line);
    void dropBefore(size_t number);

    std::vector<std::string> lines_;
    size_t first_ = 0;      // the number of lines_[0]
    size_t frameStart_ = 0; // the first line of the frame in progress
    size_t lastStart_ = 0;  // the last frame presented: [lastStart_, frameStart_)
    std::FILE* file_ = nullptr;
    unsigned unflushed_ = 0;
};

} // namespace qm::gfx
