/*
 * Multiplies, inverts and builds 3-by-3 matrices for row vectors and measures their rows.
 */
#include "core/math/Matrix3.h"

#include <algorithm>

namespace qm {

void multiplyRotations(Matrix3& a, const Matrix3& b)
{
    // Into a copy, so that a and b may be the same matrix.
    const Matrix3 product{{multiply(a.row[0], b), multiply(a.row[1], b), multiply(a.row[2], b)}};
    a = product;
}

void invertMatrix3(Matrix3& out, const Matrix3& rows)
{
    const Vector3& a = rows.row[0];
    const Vector3& b = rows.row[1];
    const Vector3& c = rows.row[2];
    // With rows (2, 0, 0), (0, 4, 0), (0, 0, 5) the first column is (20, 0, 0) and the determinant
    // 40, so entry (0, 0) is 0.5. All is worked out before out is written, so out may be rows.
    const Vector3 columns[3] = {cross(b, c), cross(c, a), cross(a, b)};
    const float inv = 1.0f / dot(a, columns[0]);
    for (int col = 0; col < 3; ++col) {
        out.at(0, col) = columns[col].x * inv;
        out.at(1, col) = columns[col].y * inv;
        out.at(2, col) = columns[col].z * inv;
    }
}

void rotationFromAxisAngle(Matrix3& out, float angle, float x, float y, float z)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float k = 1.0f - c;
    // A quarter turn about z gives row 0 as (0, 1, 0): x turns to y.
    out.row[0] = {c + x * x * k, x * y * k + z * s, x * z * k - y * s};
    out.row[1] = {x * y * k - z * s, c + y * y * k, y * z * k + x * s};
    out.row[2] = {x * z * k + y * s, y * z * k - x * s, c + z * z * k};
}

float longestAxis(const Matrix3& m)
{
    return std::max({length(m.row[0]), length(m.row[1]), length(m.row[2])});
}

} // namespace qm
