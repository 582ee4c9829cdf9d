#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A path as a list of components joined with "\". A "/" reads as "\", quotes are
// dropped and a drive ("x:") restarts the path. Components hold at most 127
// characters and never a separator.
class FilePath {
public:
    static constexpr size_t kMaxComponent = 127;
    static constexpr size_t kMaxAppend = 2047;

    FilePath() = default;
    explicit FilePath(std::string_view text) { append(text); }

    // Ignores an empty text and a text longer than 2047 characters.
    void append(std::string_view text);
    void appendPath(const FilePath& other);
    // The first count components (all when negative, at least the first) joined with "\".
    std::string toString(int count = -1) const;
    // Cuts the last component at its last ".".
    void removeExtension();
    // ext is given with its dot (".png").
    void setExtension(std::string_view ext);

    size_t count() const { return components_.size(); }
    bool empty() const { return components_.empty(); }
    const std::string& component(size_t i) const { return components_[i]; }
    const std::string& last() const { return components_.back(); }
    // Replaces the last component's text (cut to 127 characters).
    void setLast(std::string_view text);
    void clear() { components_.clear(); }
    void removeLast();

private:
    std::vector<std::string> components_;
};

} // namespace qm
