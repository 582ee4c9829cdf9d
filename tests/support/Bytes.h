/*
 * Builds byte buffers for tests and reads values back out of them. The appending methods return
 * the object, so a layout can be written as one chain, and multi-byte values pass through raw,
 * which copies them as they lie in memory: the little-endian result rests on a little-endian host.
 * A finished buffer leaves as a stream, and the free functions turn a stream back into bytes and
 * pick values out by offset.
 */
#pragma once

#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace qm::test {

// Little-endian bytes written field by field, for fixtures laid out from a table of offsets.
struct Bytes {
    std::vector<uint8_t> data;

    Bytes& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& i32(int32_t v) { return raw(&v, 4); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& f64(double v) { return raw(&v, 8); }
    // field() asks for size minus the text's length, an unsigned difference: "abc" in 8 bytes gets
    // 5 zeros, and the text must not be longer than the field.
    Bytes& zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    // A zero-filled field of size bytes holding the text.
    Bytes& field(const std::string& t, size_t size) { return text(t).zeros(size - t.size()); }
    Bytes& floats(std::initializer_list<float> values)
    {
        for (float v : values)
            f32(v);
        return *this;
    }
    Bytes& text(const std::string& t) { return raw(t.data(), t.size()); }
    Bytes& raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    size_t size() const { return data.size(); }
    MemoryStream stream() const
    {
        MemoryStream s;
        s.write(data.data(), int32_t(data.size()));
        // Rewound so that the reader starts at the first byte.
        s.setPosition(0);
        return s;
    }
};

inline std::vector<uint8_t> streamBytes(MemoryStream& stream)
{
    std::vector<uint8_t> bytes(size_t(stream.size()));
    stream.setPosition(0);
    stream.read(bytes.data(), int32_t(bytes.size()));
    return bytes;
}

// The copy allows an unaligned offset. Nothing checks the range: at + 4 must not pass the end of
// the bytes.
inline float f32At(const std::vector<uint8_t>& bytes, size_t at)
{
    float v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

inline uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

} // namespace qm::test
