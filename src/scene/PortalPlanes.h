#pragma once

#include "core/math/Pose.h"

#include <vector>

namespace qm {

class IntersectionOBBox;
struct PvsPortal;

// A plane of the portal walk's view: a point is in front when (point - plane point) . normal
// is above 0.
struct ClipPlane {
    Vector3 normal;
    Vector3 point;
    bool inFront(const Vector3& p) const { return dot(p - point, normal) > 0.0f; }
};

// The planes that narrow the camera's view as its walk passes portals.
class PortalPlanes {
public:
    // Through the eye, facing the way the camera looks.
    static ClipPlane nearPlane(const Pose& camera);
    // The plane of the portal's opening and one plane through the eye along each edge, all
    // facing away from the eye into what the portal shows.
    static std::vector<ClipPlane> of(const PvsPortal& portal, const Vector3& eye);
    // True when no corner of the box is in front of the plane.
    static bool cutsOff(const ClipPlane& plane, const IntersectionOBBox& box);
};

} // namespace qm
