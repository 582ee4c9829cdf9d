#include "core/volume/OrientedBox.h"

namespace qm {

namespace {

// Signs of (E0, E1, E2) for each corner, in the stored corner order.
constexpr float kCornerSigns[8][3] = {
    {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
    {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},
};

} // namespace

void OrientedBox::set(const Vector3& extents, const Pose& pose)
{
    const float given[3] = {extents.x, extents.y, extents.z};
    float scaled[3];
    for (int k = 0; k < 3; ++k) {
        scaled[k] = given[k] * length(pose.rotation.row[k]);
        axes[k] = normalize(pose.rotation.row[k]);
    }
    halfExtents = {scaled[0], scaled[1], scaled[2]};
    center = pose.translation;
    const Vector3 e[3] = {axes[0] * scaled[0], axes[1] * scaled[1], axes[2] * scaled[2]};
    for (int i = 0; i < 8; ++i) {
        const float* s = kCornerSigns[i];
        corners[i] = center + e[0] * s[0] + e[1] * s[1] + e[2] * s[2];
    }
}

Pose OrientedBox::pose() const
{
    Pose p;
    p.rotation.row[0] = axes[0];
    p.rotation.row[1] = axes[1];
    p.rotation.row[2] = axes[2];
    p.translation = center;
    return p;
}

} // namespace qm
