/*
 * Lays fields out low byte first and passes them to bytes(), where result_ is either the running
 * byte count or a negative failure. After a failure bytes() does nothing, so a chain of calls can
 * be checked once at the end.
 */
#include "core/stream/StreamWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qm {

StreamWriter& StreamWriter::bytes(const void* source, int32_t length)
{
    if (result_ < 0 || length <= 0)
        return *this;
    const int32_t n = stream_.write(source, length);
    // Taking 3 bytes of 4 gives -1, so a partial write never counts as progress.
    result_ = n < 0 ? n : (n != length ? -1 : result_ + n);
    return *this;
}

StreamWriter& StreamWriter::u16(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return bytes(b, 2);
}

StreamWriter& StreamWriter::u32(uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return bytes(b, 4);
}

StreamWriter& StreamWriter::u64(uint64_t v)
{
    u32(uint32_t(v));
    return u32(uint32_t(v >> 32));
}

StreamWriter& StreamWriter::f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}

StreamWriter& StreamWriter::zeros(int32_t length)
{
    static const uint8_t kZeros[256] = {};
    while (length > 0 && ok()) {
        // A length of 600 goes out as 256, 256 and 88.
        const int32_t n = std::min<int32_t>(length, sizeof kZeros);
        bytes(kZeros, n);
        length -= n;
    }
    return *this;
}

StreamWriter& StreamWriter::fixedString(std::string_view text, int32_t size)
{
    if (size <= 0)
        return *this;
    // The text size is clamped before its cast to int32_t. "abcdef" with size 4 gives "abc" and
    // one zero, so the field keeps its terminator.
    const int32_t n = std::min<int32_t>(int32_t(std::min<size_t>(text.size(), INT32_MAX)), size - 1);
    bytes(text.data(), n);
    return zeros(size - n);
}

StreamWriter& StreamWriter::lengthPrefixedString(std::string_view text)
{
    u32(uint32_t(text.size()));
    return bytes(text.data(), int32_t(text.size()));
}

StreamWriter& StreamWriter::shortLengthString(std::string_view text, uint16_t maxLength)
{
    if (text.size() > maxLength) {
        result_ = -1;
        return *this;
    }
    u16(uint16_t(text.size()));
    return bytes(text.data(), int32_t(text.size()));
}

} // namespace qm
