#pragma once

#include "core/math/Pose.h"
#include "core/volume/IntersectionOBBox.h"

#include <array>
#include <cmath>

namespace qm {

struct PvsPortal;

// A plane of the portal walk's view: a point is in front when (point - plane point) . normal
// is above 0.
struct ClipPlane {
    Vector3 normal;
    Vector3 point;
};

// The planes one portal puts on the walk's view: the plane of its opening and one plane
// through the eye along each edge, all facing away from the eye into what it shows.
class PortalPlanes {
public:
    PortalPlanes() = default;
    PortalPlanes(const PvsPortal& portal, const Vector3& eye);

    // Through the eye, facing the way the camera looks.
    static ClipPlane nearPlane(const Pose& camera);
    // True when no corner of the box is in front of the plane: neither its centre nor the
    // corner furthest along the normal is.
    static bool cutsOff(const ClipPlane& plane, const IntersectionOBBox& box)
    {
        const OrientedBox& b = box.box();
        const Vector3& n = plane.normal;
        const float centre = dot(b.center - plane.point, n);
        if (centre > 0.0f)
            return false;
        const float reach = std::fabs(dot(b.axes[0], n) * b.halfExtents.x) +
                            std::fabs(dot(b.axes[1], n) * b.halfExtents.y) +
                            std::fabs(dot(b.axes[2], n) * b.halfExtents.z);
        return !(centre + reach > 0.0f);
    }
    // True when one of the planes cuts the box off.
    bool cutOff(const IntersectionOBBox& box) const
    {
        for (int32_t i = 0; i < count_; ++i)
            if (cutsOff(planes_[size_t(i)], box))
                return true;
        return false;
    }

    const ClipPlane* begin() const { return planes_.data(); }
    const ClipPlane* end() const { return planes_.data() + count_; }

private:
    std::array<ClipPlane, 5> planes_{};
    int32_t count_ = 0;
};

} // namespace qm
