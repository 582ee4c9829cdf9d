#pragma once

#include "core/math/Pose.h"
#include "platform/gfx/Records.h"

namespace qm {

// A rigid pose as the device's row-vector matrix (rotation rows, translation in row 3), and back.
gfx::Matrix gfxMatrixOfPose(const Pose& pose);
Pose poseOfGfxMatrix(const gfx::Matrix& m);

} // namespace qm
