#pragma once

#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/VisibilityViewpoint.h"

namespace qm::test {

// A pose looking along +x (backward axis -x) from a point.
Pose lookingAlongX(const Vector3& eye);
// A pose at `eye` looking along `forward`, y up.
Pose lookingAlong(const Vector3& eye, const Vector3& forward);

// A camera of the portal walk: an eye sphere and a 90-degree frustum that follow its pose;
// at the origin looking along +x until placed.
class PortalViewpoint : public VisibilityViewpoint {
public:
    PortalViewpoint() { place(lookingAlongX({0, 0, 0})); }
    void place(const Pose& pose);
    Pose viewpointPose() const override { return pose_; }
    const Intersection& pointVolume() const override { return eye_; }
    const Intersection& viewFrustum() const override { return frustum_; }

private:
    Pose pose_;
    IntersectionSphere eye_;
    IntersectionFrustum frustum_;
};

} // namespace qm::test
