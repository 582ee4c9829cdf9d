#pragma once

#include <cstdint>
#include <string>

namespace qm {

struct SurfaceRecord;

// One surface of a physics scene: the SDK material made from a database record. The
// material index is what shapes and triangles carry.
struct PhysicsSurface {
    std::string name;               // at most 127 characters
    SurfaceRecord* record = nullptr; // not owned; null when the surface was refused
    uint16_t materialIndex = 0;
};

} // namespace qm
