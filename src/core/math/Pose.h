#pragma once

#include "core/math/Matrix3.h"

namespace qm {

struct Matrix4;

// A 3-by-4 pose: rotation rows then translation; a point p maps to p*R + t.
// Pose A followed by pose B is the product A*B.
struct Pose {
    Matrix3 rotation;
    Vector3 translation;

    bool operator==(const Pose&) const = default;
};

// v = v*R (translation ignored)
inline void rotateVector(Vector3& v, const Pose& pose)
{
    v = multiply(v, pose.rotation);
}

// v = v*R + t
inline void transformPoint(Vector3& v, const Pose& pose)
{
    v = multiply(v, pose.rotation) + pose.translation;
}

// a.R = a.R*b.R
inline void multiplyRotations(Pose& a, const Pose& b)
{
    multiplyRotations(a.rotation, b.rotation);
}

// a = a*b
void multiplyPoses(Pose& a, const Pose& b);

// out.R = R^-1 (a general inverse, so scaled poses invert too), out.t = -t*R^-1
void invertRigidPose(const Pose& pose, Pose& out);

// From a 4-by-4 row-vector matrix: rows 0 to 2 give the rotation, row 3 the translation.
void poseFromMatrix(Pose& out, const Matrix4& m);

// Rotation slerped from a to b by t, translation (1 - t)*a.t + t*b.t.
void interpolatePoses(Pose& out, const Pose& a, const Pose& b, float t);

} // namespace qm
