#pragma once

#include "core/math/Vector3.h"

namespace qm {

// A 3-by-3 rotation stored row by row; a direction d maps to d*M.
struct Matrix3 {
    Vector3 row[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    float& at(int r, int c) { return (&row[r].x)[c]; }
    float at(int r, int c) const { return (&row[r].x)[c]; }
    bool operator==(const Matrix3&) const = default;
};

// v * m
inline Vector3 multiply(const Vector3& v, const Matrix3& m)
{
    return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z;
}

// a = a * b
void multiplyRotations(Matrix3& a, const Matrix3& b);

// The inverse of the matrix with rows a, b, c; a singular matrix gives
// infinite or undefined entries, as nothing checks the determinant.
void invertMatrix3(Matrix3& out, const Matrix3& rows);

// Rotation of `angle` radians about the unit axis (x, y, z) for row vectors.
void rotationFromAxisAngle(Matrix3& out, float angle, float x, float y, float z);

// The largest length among the three rows.
float longestAxis(const Matrix3& m);

} // namespace qm
