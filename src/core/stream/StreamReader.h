#pragma once

#include "core/stream/DataStream.h"

#include <string>
#include <vector>

namespace qm {

// Reads little-endian fields from a stream. The first failed read or count check
// makes the reader fail; later reads give zeros. Counts are checked against the
// bytes that remain before anything is allocated.
class StreamReader {
public:
    explicit StreamReader(DataStream& stream) : stream_(stream) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64();
    // A NaN or an infinity fails the reader at the field and reads as 0.
    float f32();
    // Any bit pattern, for a reader that checks the value itself (to refuse one record
    // and go on, or to clamp).
    float f32Unchecked();
    bool boolean() { return u8() != 0; }
    bool bytes(void* destination, int32_t length);
    bool skip(int32_t length);
    // A fixed-size text field: at most size-1 characters, cut at the first zero.
    std::string fixedString(int32_t size);
    // A u32 length then that many bytes.
    std::string lengthPrefixedString(uint32_t maxLength = 0x7fffffff);
    // A u16 length then that many bytes; a length over maxLength fails the reader.
    std::string shortLengthString(uint16_t maxLength);

    // True when count elements of elementSize bytes fit in what remains.
    bool fits(uint64_t count, uint64_t elementSize);
    // Reads a u32 count and checks it against the bytes left; 0 and failure when it does not fit.
    uint32_t count(uint64_t elementSize, uint32_t limit = 0xffffffffu);

    bool ok() const { return ok_; }
    bool failed() const { return !ok_; }
    void fail();
    // Where the first failure happened, -1 while none did.
    int32_t failureOffset() const { return failureOffset_; }
    // The first failed stream read's own negative result; -1 when the failure was a
    // short read or a refused field; 0 while nothing failed.
    int32_t failureResult() const { return ok_ ? 0 : failureResult_; }
    int32_t remaining() { return stream_.remaining(); }
    DataStream& stream() { return stream_; }

private:
    void failAt(int32_t offset, int32_t result = -1);
    // length bytes of text, refused beyond maxLength or the bytes left.
    std::string textOfLength(uint32_t length, uint32_t maxLength);

    DataStream& stream_;
    bool ok_ = true;
    int32_t failureOffset_ = -1;
    int32_t failureResult_ = -1;
};

} // namespace qm
