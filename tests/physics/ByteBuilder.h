#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qm::test {

// Little-endian bytes written by hand, for golden files independent of the writers.
struct ByteBuilder {
    std::vector<uint8_t> bytes;

    ByteBuilder& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    ByteBuilder& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    ByteBuilder& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    ByteBuilder& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    ByteBuilder& text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A pose: identity rows and a translation.
    ByteBuilder& pose(float x, float y, float z)
    {
        return f32(1).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1).f32(x).f32(y).f32(z);
    }
    size_t size() const { return bytes.size(); }
};

} // namespace qm::test
