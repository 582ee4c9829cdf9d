#pragma once

#include "core/smooth/QuadSmooth.h"

namespace qm {

// Turns orientation m by mouse movement (yaw by dx, pitch by dy, the pitch refused when
// it would bring the forward axis near vertical), re-orthonormalizes it and puts the
// resulting rotation and the time now in `target`, a QuadSmooth target.
void rotateMatrixByMouse(Matrix3& m, QuadStage& target, float dx, float dy, double now);

} // namespace qm
