#pragma once

#include "script/ScriptTextCopy.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One script call: who made it, the global function's name and its string
// arguments. Every text is a deep copy of at most 127 characters in a 128-byte
// slot; the label, the name and five arguments live in the record itself, so
// building one allocates nothing.
class ScriptStringArgs {
public:
    static constexpr size_t kTextLimit = 127;
    static constexpr size_t kMaxArguments = 5;

    ScriptStringArgs() = default;
    ScriptStringArgs(std::string_view name, std::string_view first, std::string_view second);

    void setLabel(std::string_view label) { labelLength_ = copyText(label_, label); }
    std::string_view label() const { return {label_, labelLength_}; }

    void add(std::string_view text)
    {
        if (count_ >= kInline)
            return addMore(text);
        lengths_[count_] = copyText(inline_[count_], text);
        ++count_;
    }
    void clear();

    size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Views of NUL-terminated texts.
    std::string_view name() const { return string(0); }
    std::string_view string(size_t i) const
    {
        return i < kInline ? std::string_view(inline_[i], lengths_[i]) : std::string_view(more_[i - kInline]);
    }
    size_t argumentCount() const { return count_ == 0 ? 0 : count_ - 1; }

    // "NULL", or name('a', 'b'); as messages show the call.
    std::string description() const;
    // The same for any list of strings (slot 0 the name).
    static std::string describe(const std::string_view* strings, size_t count);

    static std::string cut(std::string_view text) { return std::string(text.substr(0, kTextLimit)); }

    // A call of the function alone, and of a handler with one argument; the label empty.
    static ScriptStringArgs fromName(std::string_view name)
    {
        ScriptStringArgs out;
        out.add(name);
        return out;
    }
    static ScriptStringArgs fromNames2(std::string_view first, std::string_view second)
    {
        ScriptStringArgs out = fromName(first);
        out.add(second);
        return out;
    }

private:
    static constexpr size_t kInline = kMaxArguments + 1;
    static constexpr size_t kSlot = kTextLimit + 1;

    static uint8_t copyText(char* slot, std::string_view text)
    {
        const size_t length = text.size() < kTextLimit ? text.size() : kTextLimit;
        copyScriptText(slot, text.data(), length);
        slot[length] = '\0';
        return uint8_t(length);
    }
    void addMore(std::string_view text);

    char label_[kSlot];
    uint8_t labelLength_ = 0;
    uint8_t lengths_[kInline];
    size_t count_ = 0;
    char inline_[kInline][kSlot];
    std::vector<std::string> more_;
};

} // namespace qm
