#pragma once

#include <cstdint>
#include <cstring>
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
    Bytes& zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Bytes& text(const std::string& t) { return raw(t.data(), t.size()); }
    // A zero-filled field of size bytes holding the text.
    Bytes& field(const std::string& t, size_t size) { return text(t).zeros(size - t.size()); }
    Bytes& raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    size_t size() const { return data.size(); }
};

} // namespace qm::test
