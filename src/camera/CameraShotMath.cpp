/*
 * Small vector and pose operations for building camera shots, with rows as axes. normalizeInto()
 * is the base of the others' handling of zero lengths: it reports failure and leaves its target
 * alone.
 */
#include "camera/CameraShotMath.h"

namespace qm {

bool normalizeInto(Vector3& v, const Vector3& candidate)
{
    const float len = length(candidate);
    // Written as a negated test so that a NaN length is refused as well. A candidate (0, 3, 4) has
    // length 5 and gives (0, 0.6, 0.8).
    if (!(len > 0.0f))
        return false;
    v = candidate * (1.0f / len);
    return true;
}

void normalizeAxes(Matrix3& axes)
{
    for (Vector3& row : axes.row)
        normalizeInto(row, row);
}

void turnAxes(Matrix3& axes, float angle, const Vector3& axis)
{
    Matrix3 turn;
    rotationFromAxisAngle(turn, angle, axis.x, axis.y, axis.z);
    multiplyRotations(axes, turn);
}

void orbitPose(Pose& pose, const Vector3& centre, float yaw, float pitch)
{
    Matrix3 turn;
    Vector3 p = pose.translation - centre;
    // Copied, since multiplyRotations() changes the pose's rows. The offset p gets the same turns
    // as the axes, so the centre keeps its distance and its place in the view.
    const Vector3 up = pose.rotation.row[1];
    rotationFromAxisAngle(turn, yaw, up.x, up.y, up.z);
    multiplyRotations(pose.rotation, turn);
    p = multiply(p, turn);
    const Vector3 side = pose.rotation.row[0];
    rotationFromAxisAngle(turn, -pitch, side.x, side.y, side.z);
    multiplyRotations(pose.rotation, turn);
    p = multiply(p, turn);
    pose.translation = p + centre;
}

bool aimPoseAt(Pose& pose, const Vector3& point)
{
    Vector3 z;
    if (!normalizeInto(z, pose.translation - point))
        return false;
    Vector3 x;
    // Also fails when the pose's Y axis lies along the line to the point, as the cross product is
    // then zero. From (0, 0, 5) with Y up, aiming at the origin gives Z (0, 0, 1) and X (1, 0, 0).
    if (!normalizeInto(x, cross(pose.rotation.row[1], z)))
        return false;
    Vector3 y;
    normalizeInto(y, cross(z, x));
    // Written only after both checks have passed, so a failure leaves no half-changed pose.
    pose.rotation.row[0] = x;
    pose.rotation.row[1] = y;
    pose.rotation.row[2] = z;
    return true;
}

Pose poseOf(const Quaternion& rotation, const Vector3& position)
{
    Pose pose;
    quaternionToMatrix3(rotation, pose.rotation);
    pose.translation = position;
    return pose;
}

Quaternion rotationOf(const Pose& pose)
{
    Quaternion q;
    matrix3ToQuaternion(pose.rotation, q);
    return q;
}

} // namespace qm
