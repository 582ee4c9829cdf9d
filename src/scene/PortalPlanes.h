#pragma once

#include "core/math/Pose.h"
#include "core/volume/IntersectionOBBox.h"

#include <array>

namespace qm {

struct PvsPortal;

// A plane of the portal walk's view: a point is in front when (point - plane point) . normal
// is above 0.
struct ClipPlane {
    Vector3 normal;
    Vector3 point;
};

// A box's eight corners a coordinate at a time, so that a plane tests them all at once.
struct BoxCorners {
    BoxCorners() = default;
    explicit BoxCorners(const OrientedBox& box);

    alignas(16) float x[8];
    alignas(16) float y[8];
    alignas(16) float z[8];
};

// The planes one portal puts on the walk's view: the plane of its opening and one plane
// through the eye along each edge, all facing away from the eye into what it shows.
class PortalPlanes {
public:
    PortalPlanes() = default;
    PortalPlanes(const PvsPortal& portal, const Vector3& eye);

    // Through the eye, facing the way the camera looks.
    static ClipPlane nearPlane(const Pose& camera);
    // True when no corner of the box is in front of the plane. (A test by the centre and the
    // reach along the normal rounds differently for a plane through a corner.)
    static bool cutsOff(const ClipPlane& plane, const IntersectionOBBox& box)
    {
        for (const Vector3& corner : box.box().corners)
            if (dot(corner - plane.point, plane.normal) > 0.0f)
                return false;
        return true;
    }
    // True when one of the planes cuts the box off.
    bool cutOff(const IntersectionOBBox& box) const
    {
        for (int32_t i = 0; i < count_; ++i)
            if (cutsOff(planes_[size_t(i)], box))
                return true;
        return false;
    }

    // The same answer as cutOff(box) for the box's corners, four corners of a plane at once.
    bool cutOff(const BoxCorners& corners) const;

    const ClipPlane* begin() const { return planes_.data(); }
    const ClipPlane* end() const { return planes_.data() + count_; }

private:
    std::array<ClipPlane, 5> planes_{};
    int32_t count_ = 0;
};

} // namespace qm
