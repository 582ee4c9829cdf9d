#pragma once

#include "core/math/Pose.h"

namespace qm {

// A sphere with a frame: unit axes, centre and radius, plus the inverse pose.
struct BoundingFrame {
    Pose inversePose;
    Pose pose;
    float radius = 0.0f;
    float radiusSquared = 0.0f;

    // radius = longest axis of `source` * size; the axes are normalized.
    void set(const Pose& source, float size);
    // Unit axes at `position`.
    void setAt(const Vector3& position, float newRadius);
    // Recomputes the squared radius and the inverse from pose and radius.
    void rebuild();

    const Vector3& center() const { return pose.translation; }
};

} // namespace qm
