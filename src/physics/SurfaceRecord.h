#pragma once

#include "platform/physics/Descs.h"

#include <cstdint>
#include <string>

namespace qm {

class DataStream;
class StreamReader;
class StreamWriter;

// One physics surface of the database: friction, restitution, their combine modes, an
// optional spring and an optional anisotropic friction.
struct SurfaceRecord {
    enum Flag : uint32_t { ANISOTROPIC = 0x1, SPRING = 0x4 };
    // The stored values after the name: material then spring descriptor.
    static constexpr int32_t kStoredValuesSize = 60;

    std::string name; // at most 127 characters
    float dynamicFriction = 1.0f;
    float staticFriction = 1.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    phys::Vec3 dirOfAnisotropy{1, 0, 0};
    uint32_t flags = 0;
    uint32_t frictionCombineMode = 0; // 0 average, 1 min, 2 multiply, 3 max
    uint32_t restitutionCombineMode = 0;
    float spring = 0.0f, damper = 0.0f, targetValue = 0.0f;

    bool hasSpring() const { return (flags & SPRING) != 0; }
    phys::MaterialDesc materialDesc() const;

    // The 60 bytes after the name; the spring pointer is written as 0 and ignored on reading.
    void writeValues(StreamWriter& out) const;
    void readValues(StreamReader& in);
    // The ".mat" resource: a compressed block of the name (u8 length) and the values.
    int32_t writeResource(DataStream& out) const;
    // False when the block or the record in it is short; what was read is kept.
    bool readResource(DataStream& in);
};

} // namespace qm
