#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/physics/Math.h"

namespace qm::phys {

// Reads little-endian fields from bytes. The first short read or count that does not fit
// makes the reader fail; later reads give zeros.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    float f32();
    double f64();
    Vec3 vec3();
    Pose pose();
    std::string string();
    // A u32 count of records of at least `minRecordSize` bytes each, checked against the
    // bytes left; 0 and failure when they cannot fit.
    std::uint32_t count(std::size_t minRecordSize);

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    std::size_t remaining() const { return bytes_.size() - offset_; }
    bool atEnd() const { return remaining() == 0; }

private:
    bool take(std::size_t n);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

} // namespace qm::phys
