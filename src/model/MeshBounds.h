#pragma once

#include "core/math/Pose.h"

#include <cstdint>

namespace qm {

class StreamReader;
class StreamWriter;

// A level's or subset's box (64 bytes stored): half extents, the box pose, and the bone the
// level hangs on rigidly (negative or out of range for none).
struct MeshBounds {
    static constexpr uint32_t kBytes = 64;

    Vector3 halfExtents;
    Pose boxTransform;
    int32_t boneIndex = -1;

    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

} // namespace qm
