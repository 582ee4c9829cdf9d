#pragma once

#include "core/math/BoneTransform.h"
#include "core/math/MathStream.h"

#include <cstdint>

namespace qm {

class StreamReader;
class StreamWriter;

// The movement bone's last sample and the motion gathered since the owner took it
// (104 bytes stored).
struct RootMotionState {
    static constexpr int32_t kBytes = 104;

    bool havePrevious = false;
    float weight = 0.0f;
    int32_t previousFrameA = -1;
    int32_t previousFrameB = -1;
    double previousFraction = 0.0;
    BoneTransform previous = BoneTransform::zero();
    BoneTransform delta = BoneTransform::zero();

    void reset() { *this = RootMotionState{}; }
    bool previousSet() const { return previousFrameA != -1; }
    void read(StreamReader& in);
    void write(StreamWriter& out) const;

    bool operator==(const RootMotionState&) const = default;
};

} // namespace qm
