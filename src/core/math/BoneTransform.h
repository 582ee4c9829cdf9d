#pragma once

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

#include <array>

namespace qm {

// The local transform of one bone (40 bytes stored): rotation, translation, scale.
struct BoneTransform {
    Quaternion rotation = identityQuaternion();
    Vector3 translation{0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f, 1.0f, 1.0f};

    // Rotation (0, 0, 0, 1), translation 0, scale 1.
    void reset() { *this = BoneTransform{}; }
    // Every one of the ten components 0: the form of deltas and of the movement bone.
    static BoneTransform zero();

    // The ten floats in stored order.
    std::array<float, 10> components() const;
    static BoneTransform fromComponents(const std::array<float, 10>& c);

    bool operator==(const BoneTransform&) const = default;
};

// Whether two unit rotations of this dot product lie more than half a turn apart: the
// float result of 2 acos(dot) > pi, but without the acos where the sign decides it.
bool pastHalfTurn(float dot);
// new - old, with the rotation taken the short way round (-(new + old) past half a turn).
BoneTransform boneDelta(const BoneTransform& next, const BoneTransform& old);
// acc += delta × weight, all ten components.
void addWeighted(BoneTransform& acc, const BoneTransform& delta, float weight);
// Translation and scale linear, rotation slerped along the shorter arc.
BoneTransform blendBones(const BoneTransform& a, const BoneTransform& b, float t);

} // namespace qm
