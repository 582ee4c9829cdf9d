#pragma once

#include "core/math/Pose.h"

namespace qm {

struct OrientedBox {
    Vector3 corners[8];
    Vector3 axes[3];
    Vector3 center;
    Vector3 halfExtents;

    // Axes and centre from the pose; each half extent is scaled by its axis row's length.
    void set(const Vector3& extents, const Pose& pose);
    // The box's pose: unit axes and centre.
    Pose pose() const;
};

} // namespace qm
