#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics/Math.h"

namespace qm::phys {

// Appends little-endian fields to a byte buffer.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void f32(float v);
    void f64(double v);
    void vec3(Vec3 v);
    void pose(const Pose& p);
    // A u32 length then the bytes.
    void string(const std::string& s);

private:
    std::vector<std::uint8_t>& out_;
};

} // namespace qm::phys
