#pragma once

#include "core/math/Matrix4.h"
#include "core/math/Pose.h"

namespace qm {

// What the device and the shaders take of a camera: the view (inverse of its pose), its
// world matrix, a right-handed perspective and their product, all for row vectors, and
// the direction it looks in (its pose's negative Z axis).
struct CameraMatrices {
    Matrix4 view;
    Matrix4 world;
    Matrix4 projection;
    Matrix4 viewProjection;
    Vector3 direction;
};

// fovDegrees is the horizontal field of view; the vertical scale is 1.25 times the
// horizontal one whatever the screen.
CameraMatrices cameraMatrices(const Pose& pose, float fovDegrees, float nearClip, float farClip);

// The 4-by-4 form of a pose: rotation rows, then the translation, fourth column (0, 0, 0, 1).
Matrix4 matrixOfPose(const Pose& pose);
Matrix4 multiplyMatrices(const Matrix4& a, const Matrix4& b);
// A general inverse; false (out untouched) for a singular matrix.
bool invertMatrix4(const Matrix4& m, Matrix4& out);

} // namespace qm
