#pragma once

#include "script/ScriptStringArgs.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace qm {

// The queued calls, packed one after another: the label, the string count, then
// the strings, each as a length byte, its bytes (at most 127) and a NUL. Taking
// a call only moves the head; while a dispatch holds the buffer the bytes of
// taken calls stay where they are (at the same offset), so a handler may post
// more calls or dispatch again.
class ScriptCallBuffer {
public:
    struct Call {
        std::string_view label;
        size_t count = 0;
        const char* strings = nullptr; // the first packed string
    };

    void append(std::string_view label, const ScriptStringArgs& record);
    size_t pending() const { return pending_; }
    // Takes the first call out of the queue: its offset, with the call and up to
    // maxViews of its strings read.
    size_t takeFront(Call& call, std::string_view* views, size_t maxViews);
    // The call at an offset with up to maxViews strings read; answers the offset after it.
    size_t read(size_t offset, Call& call, std::string_view* views, size_t maxViews) const;
    // The text at a packed string, and the position of the next one.
    static std::string_view text(const char*& at)
    {
        const size_t length = uint8_t(*at);
        const std::string_view text(at + 1, length);
        at += length + 2;
        return text;
    }

    void hold() { ++holds_; }
    void unhold();
    void clear();

private:
    void reserve(size_t size);

    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t head_ = 0;
    size_t pending_ = 0;
    int holds_ = 0;
};

} // namespace qm
