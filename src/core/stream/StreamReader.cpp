/*
 * Builds the typed reads on bytes(), which zeroes the destination and records a failure when the
 * stream gives fewer bytes than asked. ok_ then stays false, so a caller can read a whole record
 * and check once at the end.
 */
#include "core/stream/StreamReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {

void StreamReader::fail()
{
    failAt(stream_.tell());
}

void StreamReader::failAt(int32_t offset, int32_t result)
{
    // Only the first failure is kept, since later ones merely follow from it.
    if (ok_) {
        failureOffset_ = offset;
        // A short read, such as 3 of 4 bytes, arrives as a positive result and becomes -1.
        failureResult_ = result < 0 ? result : -1;
    }
    ok_ = false;
}

bool StreamReader::bytes(void* destination, int32_t length)
{
    if (length < 0) {
        fail();
        return false;
    }
    if (length == 0)
        return ok_;
    const int32_t at = stream_.tell(); // a short read reports where its field began
    const int32_t n = ok_ ? stream_.read(destination, length) : -1;
    if (n != length) {
        // u16 and u32 pass uninitialised arrays and rely on this fill, also after an earlier
        // failure, when the stream is not read at all.
        std::memset(destination, 0, size_t(length));
        failAt(at, n);
        return false;
    }
    return true;
}

bool StreamReader::skip(int32_t length)
{
    if (length < 0 || !fits(uint64_t(length), 1))
        return false;
    stream_.seek(length, DataStream::Current);
    return true;
}

uint8_t StreamReader::u8()
{
    uint8_t v = 0;
    bytes(&v, 1);
    return v;
}

uint16_t StreamReader::u16()
{
    uint8_t b[2];
    bytes(b, 2);
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t StreamReader::u32()
{
    uint8_t b[4];
    bytes(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint64_t StreamReader::u64()
{
    // Separate statements fix the order: the operands of | may be evaluated either way round, and
    // the low half comes first.
    const uint64_t low = u32();
    return low | uint64_t(u32()) << 32;
}

float StreamReader::f32()
{
    const int32_t at = stream_.tell();
    const float v = f32Unchecked();
    if (!std::isfinite(v)) {
        failAt(at);
        return 0.0f;
    }
    return v;
}

float StreamReader::f32Unchecked()
{
    const uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

std::string StreamReader::fixedString(int32_t size)
{
    std::string text(size_t(size > 0 ? size : 0), '\0');
    if (size <= 0 || !bytes(text.data(), size))
        return {};
    // With size 8 and no zero in the field, strnlen gives 8 and the text is cut to 7, though all 8
    // bytes were consumed.
    text.resize(std::min(strnlen(text.data(), size_t(size)), size_t(size - 1)));
    return text;
}

std::string StreamReader::lengthPrefixedString(uint32_t maxLength)
{
    return textOfLength(u32(), maxLength);
}

std::string StreamReader::shortLengthString(uint16_t maxLength)
{
    return textOfLength(u16(), maxLength);
}

std::string StreamReader::textOfLength(uint32_t length, uint32_t maxLength)
{
    if (!ok_ || length > maxLength || !fits(length, 1)) {
        fail();
        return {};
    }
    std::string text(length, '\0');
    // fits() has bounded length by an int32_t, so this cast cannot turn negative.
    bytes(text.data(), int32_t(length));
    return text;
}

bool StreamReader::fits(uint64_t count, uint64_t elementSize)
{
    const int32_t left = stream_.remaining();
    // Dividing avoids an overflow in count * elementSize: with 10 bytes left and 4-byte elements,
    // 10 / 4 = 2, so a count of 3 fails.
    if (!ok_ || left < 0 || (elementSize != 0 && count > uint64_t(left) / elementSize)) {
        fail();
        return false;
    }
    return true;
}

uint32_t StreamReader::count(uint64_t elementSize, uint32_t limit)
{
    const uint32_t n = u32();
    if (!ok_ || n > limit || !fits(n, elementSize)) {
        fail();
        return 0;
    }
    return n;
}

} // namespace qm
