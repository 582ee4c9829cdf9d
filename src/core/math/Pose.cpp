#include "core/math/Pose.h"

#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"

namespace qm {

void multiplyPoses(Pose& a, const Pose& b)
{
    // The translation first: it needs b's rotation as it was, should a and b be one pose.
    a.translation = multiply(a.translation, b.rotation) + b.translation;
    multiplyRotations(a.rotation, b.rotation);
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
