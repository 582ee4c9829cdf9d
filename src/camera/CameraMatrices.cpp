/*
 * Turns a camera pose and lens values into view, world and projection matrices. Vectors are rows,
 * so a product applies its left operand first: cameraMatrices() inverts the pose into the view and
 * multiplies that by the projection. The general inverse stands apart and takes no part in this.
 */
#include "camera/CameraMatrices.h"

#include <cmath>
#include <utility>

namespace qm {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kVerticalScale = 1.25f;

} // namespace

Matrix4 matrixOfPose(const Pose& pose)
{
    Matrix4 m;
    for (int r = 0; r < 3; ++r) {
        const Vector3& row = pose.rotation.row[r];
        m.m[r][0] = row.x;
        m.m[r][1] = row.y;
        m.m[r][2] = row.z;
    }
    m.m[3][0] = pose.translation.x;
    m.m[3][1] = pose.translation.y;
    m.m[3][2] = pose.translation.z;
    // The elements not assigned keep Matrix4's initial value, which has to be zero for the fourth
    // column to come out right.
    m.m[3][3] = 1.0f;
    return m;
}

Matrix4 multiplyMatrices(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

// Gauss-Jordan elimination with partial pivoting, in double precision.
bool invertMatrix4(const Matrix4& m, Matrix4& out)
{
    // Each row holds m on the left and the identity on the right; reducing the left half to the
    // identity leaves the inverse in the right half.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? m.m[r][c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // Even the largest entry left in this column is almost zero, so the matrix counts as
        // singular. Nothing has been written to out yet.
        if (std::fabs(a[pivot][col]) < 1e-12)
            return false;
        std::swap(a[col], a[pivot]);
        const double scale = 1.0 / a[col][col];
        for (double& v : a[col])
            v *= scale;
        // Clearing the rows above the pivot as well as those below leaves no back substitution to
        // do.
        for (int r = 0; r < 4; ++r)
            if (r != col) {
                const double f = a[r][col];
                for (int c = 0; c < 8; ++c)
                    a[r][c] -= f * a[col][c];
            }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = float(a[r][c + 4]);
    return true;
}

CameraMatrices cameraMatrices(const Pose& pose, float fovDegrees, float nearClip, float farClip)
{
    CameraMatrices out;
    Pose viewPose;
    invertRigidPose(pose, viewPose);
    out.view = matrixOfPose(viewPose);
    out.world = matrixOfPose(pose);
    // Dividing by 360 halves the angle as it converts to radians: 90 degrees gives tan(45 degrees)
    // = 1, so the scales are 1 and 1.25.
    const float xScale = 1.0f / std::tan(fovDegrees * kPi / 360.0f);
    out.projection.m[0][0] = xScale;
    out.projection.m[1][1] = xScale * kVerticalScale;
    // With m[3][2] this maps view z = -nearClip to depth 0 and z = -farClip to depth 1, after the
    // division by w = -z.
    out.projection.m[2][2] = farClip / (nearClip - farClip);
    out.projection.m[2][3] = -1.0f;
    out.projection.m[3][2] = nearClip * farClip / (nearClip - farClip);
    out.viewProjection = multiplyMatrices(out.view, out.projection);
    const Vector3& z = pose.rotation.row[2];
    out.direction = {-z.x, -z.y, -z.z};
    return out;
}

} // namespace qm
