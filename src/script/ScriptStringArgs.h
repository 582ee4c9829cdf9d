#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One script call: who made it, the global function's name and its string
// arguments. Every text is kept to at most 127 characters.
class ScriptStringArgs {
public:
    static constexpr size_t kTextLimit = 127;
    static constexpr size_t kMaxArguments = 5;

    ScriptStringArgs() = default;
    ScriptStringArgs(std::string_view name, std::string_view first, std::string_view second);

    void setLabel(std::string_view label) { label_ = cut(label); }
    const std::string& label() const { return label_; }

    void add(std::string_view text) { strings_.push_back(cut(text)); }
    void clear() { strings_.clear(); }

    size_t count() const { return strings_.size(); }
    bool empty() const { return strings_.empty(); }
    const std::string& name() const { return strings_.front(); }
    const std::string& string(size_t i) const { return strings_[i]; }
    size_t argumentCount() const { return strings_.empty() ? 0 : strings_.size() - 1; }

    // "NULL", or name('a', 'b'); as messages show the call.
    std::string description() const;

    static std::string cut(std::string_view text) { return std::string(text.substr(0, kTextLimit)); }

private:
    std::string label_;
    std::vector<std::string> strings_;
};

} // namespace qm
