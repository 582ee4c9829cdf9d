#include "core/volume/OrientedBox.h"

#include <cmath>

namespace qm {

namespace {

// Signs of (E0, E1, E2) for each corner, in the stored corner order.
constexpr float kCornerSigns[8][3] = {
    {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
    {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},
};

// How far from 1 a row's length may be for the row to count as a unit axis: a few of the
// float's steps, as normalising leaves it.
constexpr float kUnitTolerance = 4.0f * 1.1920929e-7f;

} // namespace

void OrientedBox::set(const Vector3& extents, const Pose& pose)
{
    const float given[3] = {extents.x, extents.y, extents.z};
    float scaled[3];
    for (int k = 0; k < 3; ++k) {
        const Vector3& row = pose.rotation.row[k];
        const float len = length(row);
        if (std::fabs(len - 1.0f) <= kUnitTolerance) {
            // A unit row is kept as it is: normalising it again would move its last bits, so a
            // box read back from its own bytes would differ from the one written.
            axes[k] = row;
            scaled[k] = given[k];
            continue;
        }
        axes[k] = normalize(row);
        scaled[k] = given[k] * len;
        // A row that is not finite, zero or too short for its length to be taken gives no unit
        // axis: it spans nothing.
        if (!(std::fabs(length(axes[k]) - 1.0f) <= kUnitTolerance)) {
            axes[k] = {};
            scaled[k] = 0.0f;
        }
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
