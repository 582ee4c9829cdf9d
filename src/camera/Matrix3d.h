#pragma once

#include "core/math/Matrix3.h"

namespace qm {

// A 3-by-3 double matrix, rows as vectors: the free camera integrates its turns in it.
struct Matrix3d {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// Rotation by angle about the unit axis (Rodrigues form, row-vector convention).
Matrix3d axisAngleMatrix(double angle, double ax, double ay, double az);
// a = a x b
void multiplyMatrix3(Matrix3d& a, const Matrix3d& b);
// a = a x b, a in single precision
void multiplyMatrix3Mixed(Matrix3& a, const Matrix3d& b);
// out = k a + (1 - k) b, element by element
void lerpMatrix3(Matrix3& out, const Matrix3& a, const Matrix3& b, float k);
Matrix3 toMatrix3(const Matrix3d& a);

} // namespace qm
