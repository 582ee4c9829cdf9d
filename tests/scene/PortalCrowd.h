#pragma once

#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/CameraVisibility.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <cstdint>
#include <vector>

namespace qm::test {

// A camera at the origin looking along +x: an eye sphere and a 90-degree frustum.
class ForwardViewpoint : public VisibilityViewpoint {
public:
    ForwardViewpoint();
    Pose viewpointPose() const override { return pose_; }
    const Intersection& pointVolume() const override { return eye_; }
    const Intersection& viewFrustum() const override { return frustum_; }

private:
    Pose pose_;
    IntersectionSphere eye_;
    IntersectionFrustum frustum_;
};

// Areas 0 and 1 both hold the camera and are joined by `count` portals that all hold it
// too, so every ordering of them is a path. Beyond area 1, area 2 lies ahead through an
// open portal and area 3 behind the camera through another.
class PortalCrowd {
public:
    explicit PortalCrowd(int32_t count);

    // What the camera must see: areas 0, 1 and 2, every portal but the one behind.
    std::vector<bool> expectedAreas() const { return {true, true, true, false}; }
    std::vector<bool> expectedPortals() const;
    std::vector<bool> seenAreas() const;
    std::vector<bool> seenPortals() const;

    ScenePvs pvs;
    ForwardViewpoint camera;
    CameraVisibility walk{camera, pvs};

private:
    void addArea(const Vector3& centre, const Vector3& extents);
    void addPortal(int32_t a, int32_t b, const Vector3& centre, const Vector3& extents);
};

} // namespace qm::test
