/*
 * Copies rotation and translation element by element between a pose and a matrix, so both survive
 * a round trip unchanged.
 */
#include "render/PoseMatrix.h"

namespace qm {

gfx::Matrix gfxMatrixOfPose(const Pose& pose)
{
    gfx::Matrix m = gfx::Matrix::identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = pose.rotation.at(r, c);
    m.m[3][0] = pose.translation.x;
    m.m[3][1] = pose.translation.y;
    m.m[3][2] = pose.translation.z;
    return m;
}

// Column 3 is ignored; scale or shear in the upper 3x3 passes into the rotation as it stands.
Pose poseOfGfxMatrix(const gfx::Matrix& m)
{
    Pose pose;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pose.rotation.at(r, c) = m.m[r][c];
    pose.translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return pose;
}

} // namespace qm
