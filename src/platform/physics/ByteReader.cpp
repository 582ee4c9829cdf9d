/*
 * Decodes little-endian fields through one offset and one sticky failure flag. Multi-byte reads
 * are built from smaller ones, and take() is the gate that checks the bytes left before the offset
 * moves. Callers can therefore read a whole record and test ok() once at the end.
 */
#include "platform/physics/ByteReader.h"

#include <bit>

namespace qm::phys {

bool ByteReader::take(std::size_t n)
{
    if (!ok_ || n > remaining()) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8()
{
    if (!take(1))
        return 0;
    return bytes_[offset_++];
}

std::uint16_t ByteReader::u16()
{
    if (!take(2))
        return 0;
    std::uint16_t v = std::uint16_t(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    offset_ += 2;
    return v;
}

std::uint32_t ByteReader::u32()
{
    // Checks all four bytes first: with three left, the first u16() would otherwise succeed and
    // return half a value.
    if (!take(4))
        return 0;
    std::uint32_t lo = u16();
    std::uint32_t hi = u16();
    return lo | (hi << 16);
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }

double ByteReader::f64()
{
    if (!take(8))
        return 0.0;
    std::uint64_t lo = u32();
    std::uint64_t hi = u32();
    return std::bit_cast<double>(lo | (hi << 32));
}

Vec3 ByteReader::vec3()
{
    Vec3 v;
    v.x = f32();
    v.y = f32();
    v.z = f32();
    return v;
}

Pose ByteReader::pose()
{
    Pose p;
    for (Vec3& row : p.rows)
        row = vec3();
    p.pos = vec3();
    return p;
}

std::string ByteReader::string()
{
    std::uint32_t n = count(1);
    if (!ok_)
        return {};
    std::string s(reinterpret_cast<const char*>(bytes_.data() + offset_), n);
    offset_ += n;
    return s;
}

std::uint32_t ByteReader::count(std::size_t minRecordSize)
{
    std::uint32_t n = u32();
    // The product is formed in 64 bits: 357913942 records of 12 bytes would wrap to 8 in 32 bits
    // and pass.
    if (!ok_ || std::uint64_t(n) * minRecordSize > remaining()) {
        ok_ = false;
        return 0;
    }
    return n;
}

} // namespace qm::phys
