#pragma once

#include <string>
#include <vector>

namespace qm::gfx {

// The calls a recording backend received, one line each, in order.
class Transcript {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return lines_; }
    // Every line followed by a newline.
    std::string text() const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

} // namespace qm::gfx
