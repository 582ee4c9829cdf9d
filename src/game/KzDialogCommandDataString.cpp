/*
 * Keeps a dialog text in an owned, zero-terminated buffer and streams it as a u16 length and the
 * characters. buffer_ and capacity_ change together: either both describe a buffer or both are
 * empty. The buffer may be larger than its text, so the length is found by scanning for the first
 * zero.
 */
#include "game/KzDialogCommandDataString.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <cstring>
#include <new>

namespace qm {

bool KzDialogCommandDataString::setFromText(std::string_view text)
{
    // Cuts at the first zero, where length() would stop anyway. Without a zero, find gives npos
    // and substr keeps everything.
    text = text.substr(0, text.find('\0'));
    if (text.size() > kMaxLength)
        return Log::error("Dialog command text of %u characters is too long", unsigned(text.size()));
    if (text.empty()) {
        release();
        return true;
    }
    const uint32_t needed = uint32_t(text.size() + 1);
    // A buffer that is large enough is reused: after a 10-character text capacity_ is 11, and a
    // 4-character text then leaves it at 11.
    if (capacity_ < needed) {
        release();
        buffer_.reset(new (std::nothrow) char[needed]);
        if (!buffer_)
            return true;
        capacity_ = needed;
    }
    // Clearing the whole buffer supplies the terminator and wipes what a longer earlier text left
    // behind.
    std::memset(buffer_.get(), 0, capacity_);
    std::memcpy(buffer_.get(), text.data(), text.size());
    return true;
}

size_t KzDialogCommandDataString::length() const
{
    return buffer_ ? ::strnlen(buffer_.get(), capacity_) : 0;
}

int32_t KzDialogCommandDataString::write(DataStream& stream) const
{
    const size_t n = length();
    StreamWriter out(stream);
    out.u16(uint16_t(n));
    if (n > 0)
        out.bytes(buffer_.get(), int32_t(n));
    return out.result();
}

int32_t KzDialogCommandDataString::read(DataStream& stream)
{
    release();
    StreamReader in(stream);
    const uint16_t n = in.u16();
    if (in.failed() || !in.fits(n, 1))
        return -1;
    // The 2 bytes are the length field itself; a text of 5 characters gives 7 below.
    if (n == 0)
        return 2;
    buffer_ = std::make_unique<char[]>(size_t(n) + 1); // zero-filled
    capacity_ = uint32_t(n) + 1;
    if (!in.bytes(buffer_.get(), n)) {
        release();
        return -1;
    }
    return 2 + int32_t(n);
}

void KzDialogCommandDataString::release()
{
    buffer_.reset();
    capacity_ = 0;
}

bool KzDialogCommandDataString::copyFrom(const KzDialogCommandData& other)
{
    if (other.kind() != DIALOG_DATA_STRING) {
        release();
        return Log::error("Can't assign wrong type to dialog command string dst");
    }
    if (&other == this)
        return true;
    const auto& source = static_cast<const KzDialogCommandDataString&>(other);
    return setFromText(std::string_view(source.text(), source.length()));
}

} // namespace qm
