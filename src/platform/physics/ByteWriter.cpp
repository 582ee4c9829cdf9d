/*
 * Appends fields to the caller's buffer, low byte first, in the layout ByteReader takes back.
 * Wider values are split down to u8(), so 0x12345678 is stored as 78 56 34 12 whatever the host's
 * byte order; floats go out as their raw bits.
 */
#include "platform/physics/ByteWriter.h"

#include <bit>

namespace qm::phys {

void ByteWriter::u16(std::uint16_t v)
{
    u8(std::uint8_t(v));
    u8(std::uint8_t(v >> 8));
}

void ByteWriter::u32(std::uint32_t v)
{
    u16(std::uint16_t(v));
    u16(std::uint16_t(v >> 16));
}

void ByteWriter::f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }

void ByteWriter::f64(double v)
{
    auto bits = std::bit_cast<std::uint64_t>(v);
    u32(std::uint32_t(bits));
    u32(std::uint32_t(bits >> 32));
}

void ByteWriter::vec3(Vec3 v)
{
    f32(v.x);
    f32(v.y);
    f32(v.z);
}

void ByteWriter::pose(const Pose& p)
{
    for (const Vec3& row : p.rows)
        vec3(row);
    vec3(p.pos);
}

void ByteWriter::string(const std::string& s)
{
    u32(std::uint32_t(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
}

} // namespace qm::phys
