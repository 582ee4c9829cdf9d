/*
 * Builds the expected bytes of a saved record by hand, so tests can compare them with what the
 * real writers produce. The wider writers are built on the narrower ones down to u8, and each
 * returns the object itself so that a record reads as one chain in field order.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/stream/MemoryStream.h"

namespace qm::test {

// Little-endian bytes written field by field, for golden records.
struct Bytes {
    std::vector<uint8_t> data;

    Bytes& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    // Low byte first: 0x1234 is stored as 34 12, and u32 places its low half first in the same
    // way.
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& f32(float v)
    {
        // Copies the float's bit pattern rather than converting its value: 1.0f becomes
        // 0x3F800000.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& text(std::string_view s)
    {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& name8(std::string_view s) { return u8(uint8_t(s.size())).text(s); }
    // Pads with zeros up to size, which must be at least the text's length because the subtraction
    // is unsigned.
    Bytes& fixed(std::string_view s, size_t size)
    {
        text(s);
        data.insert(data.end(), size - s.size(), 0);
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Bytes& identityPose(float tx = 0, float ty = 0, float tz = 0)
    {
        // Nine floats of an identity rotation, then the translation: 48 bytes in all.
        for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, tx, ty, tz})
            f32(v);
        return *this;
    }
    Bytes& append(const Bytes& other)
    {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    MemoryStream stream() const { return MemoryStream(static_cast<const void*>(data.data()), int32_t(data.size())); }
};

inline std::vector<uint8_t> bytesOf(MemoryStream& stream)
{
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

} // namespace qm::test
