/*
 * Turns an orientation by mouse counts: yaw about the vertical axis, pitch about the matrix's own
 * right axis, then a rebuild of all axes from forward alone, which removes any roll.
 */
#include "core/smooth/RotateByMouse.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr float kRadiansPerCount = 0.01f;
// Limits the pitch of one call to 25 * 0.01 = 0.25 radians.
constexpr float kMaxPitchCounts = 25.0f;
constexpr float kMaxForwardVertical = 0.98f;
constexpr Vector3 kUp{0, 1, 0};

void turn(Matrix3& m, const Vector3& axis, float angle)
{
    Matrix3 r;
    rotationFromAxisAngle(r, angle, axis.x, axis.y, axis.z);
    multiplyRotations(m, r);
}

void orthonormalize(Matrix3& m)
{
    const Vector3 forward = normalize(m.row[2]);
    const Vector3 right = normalize(cross(kUp, forward));
    const Vector3 up = normalize(cross(forward, right));
    m.row[0] = right;
    m.row[1] = up;
    m.row[2] = forward;
}

} // namespace

void rotateMatrixByMouse(Matrix3& m, QuadStage& target, float dx, float dy, double now)
{
    turn(m, kUp, -kRadiansPerCount * dx);
    Matrix3 pitched = m;
    turn(pitched, m.row[0],
         kRadiansPerCount * std::clamp(dy, -kMaxPitchCounts, kMaxPitchCounts));
    // Near vertical, cross(kUp, forward) in orthonormalize shrinks toward zero and gives no usable
    // right axis. A refused pitch still keeps the yaw.
    if (std::fabs(pitched.at(2, 1)) < kMaxForwardVertical) {
        m = pitched;
    }
    orthonormalize(m);
    Quaternion q;
    matrix3ToQuaternion(m, q);
    // Rebuilt from q so that m and the target hold the same rotation.
    quaternionToMatrix3(q, m);
    target.rotation = q;
    target.time = now;
}

} // namespace qm
