/*
 * Helpers shared by the math tests: comparisons within a tolerance for vectors, matrices and
 * quaternions, and builders that return a rotation matrix or a pose by value. The matrix
 * comparison hands its rows to the vector one.
 */
#pragma once

#include "core/math/Pose.h"
#include "core/math/Quaternion.h"

#include <gtest/gtest.h>

namespace qm::test {

inline void expectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void expectNear(const Matrix3& a, const Matrix3& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 3; ++r)
        expectNear(a.row[r], b.row[r], tolerance);
}

// Compares component by component, so q and -q do not match although both describe the same
// rotation.
inline void expectNear(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

inline Matrix3 axisAngle(float angle, const Vector3& axis)
{
    Matrix3 m;
    rotationFromAxisAngle(m, angle, axis.x, axis.y, axis.z);
    return m;
}

inline Pose makePose(const Matrix3& rotation, const Vector3& translation)
{
    Pose p;
    p.rotation = rotation;
    p.translation = translation;
    return p;
}

} // namespace qm::test
