#pragma once

#include "core/math/Pose.h"
#include "core/math/Quaternion.h"

namespace qm {

// Shot arithmetic shared by command evaluation, blending and the automatic cameras. A zero
// vector never becomes an axis: the caller's previous frame stays.

// v = unit(candidate); false (v kept) when the candidate has no length.
bool normalizeInto(Vector3& v, const Vector3& candidate);
// Every axis of the pose to unit length (zero axes kept).
void normalizeAxes(Matrix3& axes);
// Rows turned by angle about the unit axis (rows multiplied by the rotation).
void turnAxes(Matrix3& axes, float angle, const Vector3& axis);
// Orbit about the centre: yaw about the pose's Y axis, then -pitch about its new X axis.
void orbitPose(Pose& pose, const Vector3& centre, float yaw, float pitch);
// Z away from the point, X and Y rebuilt; false (pose kept) when the pose stands on it.
bool aimPoseAt(Pose& pose, const Vector3& point);
// The pose of a rotation and a position.
Pose poseOf(const Quaternion& rotation, const Vector3& position);
Quaternion rotationOf(const Pose& pose);

} // namespace qm
