/*
 * Queues script calls in one growing block of bytes. append packs a call at the end, takeFront
 * reads the one at head_ and steps past it, and read can revisit it by offset while a hold is
 * kept. The views handed out point into the block, so an append may invalidate them; under a hold
 * the offsets stay good.
 */
#include "script/ScriptCallBuffer.h"

#include "script/ScriptTextCopy.h"

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

char* pack(char* at, std::string_view text)
{
    const size_t length = std::min(text.size(), ScriptStringArgs::kTextLimit);
    *at++ = char(uint8_t(length));
    copyScriptText(at, text.data(), length);
    at[length] = '\0';
    return at + length + 1;
}

const char* skip(const char* at)
{
    return at + uint8_t(*at) + 2;
}

} // namespace

void ScriptCallBuffer::reserve(size_t size)
{
    if (size <= capacity_)
        return;
    const size_t capacity = std::max(size, capacity_ * 2);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0)
        std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void ScriptCallBuffer::append(std::string_view label, const ScriptStringArgs& record)
{
    // Taken calls in front are dropped once they make up half the bytes.
    if (holds_ == 0 && head_ > 0 && head_ >= size_ / 2) {
        // With size_ 100 and head_ 60, the last 40 bytes move to the front. Offsets change here,
        // so this waits until no hold is left.
        std::memmove(data_.get(), data_.get() + head_, size_ - head_);
        size_ -= head_;
        head_ = 0;
    }
    const uint32_t count = uint32_t(record.count());
    constexpr size_t kLargestText = ScriptStringArgs::kTextLimit + 2;
    // The worst case is reserved before begin is taken, as growing moves the block: a label alone
    // asks for 129 + 4 = 133 bytes past size_.
    reserve(size_ + kLargestText * (count + 1) + sizeof count);
    char* const begin = data_.get() + size_;
    char* at = pack(begin, label);
    std::memcpy(at, &count, sizeof count);
    at += sizeof count;
    for (size_t i = 0; i < count; ++i)
        at = pack(at, record.string(i));
    size_ += size_t(at - begin);
    ++pending_;
}

size_t ScriptCallBuffer::takeFront(Call& call, std::string_view* views, size_t maxViews)
{
    const size_t offset = head_;
    head_ = read(offset, call, views, maxViews);
    // pending_ must not be 0 on entry, or the unsigned count wraps.
    if (--pending_ == 0 && holds_ == 0)
        size_ = head_ = 0;
    return offset;
}

size_t ScriptCallBuffer::read(size_t offset, Call& call, std::string_view* views, size_t maxViews) const
{
    const char* at = data_.get() + offset;
    call.label = text(at);
    uint32_t count = 0;
    std::memcpy(&count, at, sizeof count);
    at += sizeof count;
    call.count = count;
    call.strings = at;
    for (uint32_t i = 0; i < count; ++i) {
        // Strings past maxViews are still stepped over, so the result is the next call's offset,
        // while call.count keeps the full number.
        if (i < maxViews)
            views[i] = text(at);
        else
            at = skip(at);
    }
    return size_t(at - data_.get());
}

void ScriptCallBuffer::unhold()
{
    // A clear under a hold leaves pending_ at 0, so the last unhold rewinds the block.
    if (--holds_ == 0 && pending_ == 0)
        size_ = head_ = 0;
}

// While a dispatch holds the bytes only the queued calls are dropped.
void ScriptCallBuffer::clear()
{
    if (holds_ > 0) {
        head_ = size_;
        pending_ = 0;
        return;
    }
    data_.reset();
    size_ = capacity_ = head_ = pending_ = 0;
}

} // namespace qm
