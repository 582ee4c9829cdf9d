/*
 * Rotation arithmetic for turns that are accumulated in double precision and handed on as float
 * matrices. Vectors are rows, so in a product the left matrix acts first.
 */
#include "camera/Matrix3d.h"

#include <cmath>

namespace qm {


// The axis must have unit length, or the result also scales. A quarter turn about Y takes the row
// (0, 0, 1) to (1, 0, 0).
Matrix3d axisAngleMatrix(double angle, double ax, double ay, double az)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    Matrix3d out;
    out.m[0][0] = c + ax * ax * t;
    out.m[0][1] = ax * ay * t + az * s;
    out.m[0][2] = ax * az * t - ay * s;
    out.m[1][0] = ax * ay * t - az * s;
    out.m[1][1] = c + ay * ay * t;
    out.m[1][2] = ay * az * t + ax * s;
    out.m[2][0] = ax * az * t + ay * s;
    out.m[2][1] = ay * az * t - ax * s;
    out.m[2][2] = c + az * az * t;
    return out;
}

void multiplyMatrix3(Matrix3d& a, const Matrix3d& b)
{
    // Built apart because each element of a row still needs that row's old values.
    Matrix3d out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    a = out;
}

void multiplyMatrix3Mixed(Matrix3& a, const Matrix3d& b)
{
    Matrix3 out = a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = float(a.at(r, 0) * b.m[0][c] + a.at(r, 1) * b.m[1][c] + a.at(r, 2) * b.m[2][c]);
    a = out;
}

void lerpMatrix3(Matrix3& out, const Matrix3& a, const Matrix3& b, float k)
{
    // The result is in general no rotation, so a caller needing one has to rebuild the axes.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = k * a.at(r, c) + (1.0f - k) * b.at(r, c);
}

Matrix3 toMatrix3(const Matrix3d& a)
{
    Matrix3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = float(a.m[r][c]);
    return out;
}

} // namespace qm
