#include "core/math/Pose.h"

#include "core/math/Lanes.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"

#include <cstddef>
#include <cstring>

namespace qm {
namespace {

// A pose's twelve floats are read and written four at a time; each lane is worked out as the
// plain form works out its component (rows in order, then the translation). Lanes past a
// row's three are not stored.
static_assert(sizeof(Pose) == 12 * sizeof(float) && offsetof(Pose, translation) == 9 * sizeof(float));

Lanes poseLanes(const Pose& pose, size_t firstFloat)
{
    return lanesAt(reinterpret_cast<const unsigned char*>(&pose) + firstFloat * sizeof(float));
}

} // namespace

void multiplyPoses(Pose& a, const Pose& b)
{
    // Everything is read before anything is written, as a and b may be one pose.
    const Lanes r0 = poseLanes(b, 0), r1 = poseLanes(b, 3), r2 = poseLanes(b, 6);
    const Lanes tail = poseLanes(b, 8); // row 2's z, then the translation
    const Lanes translation = __builtin_shufflevector(tail, tail, 1, 2, 3, 3);
    const Lanes a0 = poseLanes(a, 0), a1 = poseLanes(a, 3), a2 = poseLanes(a, 6), aTail = poseLanes(a, 8);
    const Lanes out0 = rowTimes<0>(a0, r0, r1, r2);
    const Lanes out1 = rowTimes<0>(a1, r0, r1, r2);
    const Lanes out2 = rowTimes<0>(a2, r0, r1, r2);
    const Lanes outT = rowTimes<1>(aTail, r0, r1, r2) + translation;
    // Each row written whole spills into the next float, which the next write puts right.
    auto* bytes = reinterpret_cast<unsigned char*>(&a);
    std::memcpy(bytes, &out0, sizeof out0);
    std::memcpy(bytes + 3 * sizeof(float), &out1, sizeof out1);
    std::memcpy(bytes + 6 * sizeof(float), &out2, sizeof out2);
    std::memcpy(bytes + 9 * sizeof(float), &outT, 3 * sizeof(float));
}

void invertRigidPose(const Pose& pose, Pose& out)
{
    Matrix3 inverse;
    invertMatrix3(inverse, pose.rotation);
    out.translation = -multiply(pose.translation, inverse);
    out.rotation = inverse;
}

void poseFromMatrix(Pose& out, const Matrix4& m)
{
    for (int r = 0; r < 3; ++r) {
        out.rotation.row[r] = {m.m[r][0], m.m[r][1], m.m[r][2]};
    }
    out.translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void interpolatePoses(Pose& out, const Pose& a, const Pose& b, float t)
{
    const Vector3 ta = a.translation;
    slerpMatrices(a.rotation, t, out.rotation, b.rotation);
    out.translation = ta * (1.0f - t) + b.translation * t;
}

} // namespace qm
