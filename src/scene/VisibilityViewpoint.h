#pragma once

#include "core/math/Pose.h"

namespace qm {

class Intersection;

// What the visibility walk reads of its camera, kept current by the camera.
class VisibilityViewpoint {
public:
    virtual ~VisibilityViewpoint() = default;

    // The camera's world pose: translation is the eye, row 2 the backward axis.
    virtual Pose viewpointPose() const = 0;
    // A small volume around the eye.
    virtual const Intersection& pointVolume() const = 0;
    virtual const Intersection& viewFrustum() const = 0;
};

} // namespace qm
