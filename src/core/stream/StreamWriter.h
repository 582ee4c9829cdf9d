#pragma once

#include "core/stream/DataStream.h"

#include <string_view>

namespace qm {

// Writes little-endian fields to a stream. Keeps the byte count, or the first
// negative stream result once a write fails.
class StreamWriter {
public:
    explicit StreamWriter(DataStream& stream) : stream_(stream) {}

    StreamWriter& u8(uint8_t v) { return bytes(&v, 1); }
    StreamWriter& u16(uint16_t v);
    StreamWriter& u32(uint32_t v);
    StreamWriter& i32(int32_t v) { return u32(uint32_t(v)); }
    StreamWriter& u64(uint64_t v);
    StreamWriter& f32(float v);
    StreamWriter& boolean(bool v) { return u8(v ? 1 : 0); }
    StreamWriter& bytes(const void* source, int32_t length);
    StreamWriter& zeros(int32_t length);
    // A fixed-size text field: at most size-1 characters, zero-filled.
    StreamWriter& fixedString(std::string_view text, int32_t size);
    // A u32 length then the bytes.
    StreamWriter& lengthPrefixedString(std::string_view text);
    // A u16 length then the bytes; a text over maxLength fails the writer (nothing written).
    StreamWriter& shortLengthString(std::string_view text, uint16_t maxLength);

    bool ok() const { return result_ >= 0; }
    // The stream, for records that write themselves; report their failure with fail().
    DataStream& stream() { return stream_; }
    void fail(int32_t result = -1)
    {
        if (result_ >= 0)
            result_ = result < 0 ? result : -1;
    }
    // Bytes written, or the first negative write result.
    int32_t result() const { return result_; }

private:
    DataStream& stream_;
    int32_t result_ = 0;
};

} // namespace qm
