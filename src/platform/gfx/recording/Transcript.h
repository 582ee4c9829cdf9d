#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qm::gfx {

// The calls a recording backend received, one line each, in order. Kept in memory for tests,
// or written to a file as they come (flushed every frame and every few hundred lines, so a
// killed run still leaves most of them, and at the end).
class Transcript {
public:
    Transcript() = default;
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Writes every later line to `path` instead of keeping it; false when the file cannot be made.
    bool writeTo(const std::string& path);

    void add(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    // Every line followed by a newline.
    std::string text() const;
    void clear() { lines_.clear(); }

private:
    static constexpr unsigned kFlushEvery = 256;

    std::vector<std::string> lines_;
    std::FILE* file_ = nullptr;
    unsigned unflushed_ = 0;
};

} // namespace qm::gfx
