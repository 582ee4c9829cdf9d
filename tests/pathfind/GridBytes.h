#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace qm::test {

// Little-endian bytes appended field by field, for files written out by hand.
struct GridBytes {
    std::vector<uint8_t> bytes;

    GridBytes& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    GridBytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    GridBytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    GridBytes& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // column, height word, previous and next link, side byte, reserved byte
    GridBytes& cell(int16_t column, uint16_t height, int16_t previous, int16_t next, uint8_t sides, uint8_t reserved)
    {
        return u16(uint16_t(column)).u16(height).u16(uint16_t(previous)).u16(uint16_t(next)).u8(sides).u8(reserved);
    }
    // magic, kind 2, header word, a 48-byte block counting up from `fill`
    GridBytes& modelHeader(uint32_t word, uint8_t fill)
    {
        u32(0xFA840097u).u32(2).u32(word);
        for (int i = 0; i < 48; ++i)
            u8(uint8_t(fill + i));
        return *this;
    }
};

} // namespace qm::test
