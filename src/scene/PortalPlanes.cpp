/*
 * Builds the planes through which an eye sees past a portal. The constructor flattens the portal's
 * box to a rectangle and stores that rectangle's plane first, then up to four edge planes, which
 * fills planes_. The box tests in the header stop at count_, so a skipped edge only lets more
 * boxes through.
 */
#include "scene/PortalPlanes.h"

#include "scene/pvs/PvsArea.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace qm {

ClipPlane PortalPlanes::nearPlane(const Pose& camera)
{
    return {normalize(camera.rotation.row[2] * -1.0f), camera.translation};
}

PortalPlanes::PortalPlanes(const PvsPortal& portal, const Vector3& eye)
{
    const OrientedBox& box = portal.box.box();
    const Vector3& h = box.halfExtents;
    // The opening is the face with the largest area; the remaining axis is the normal.
    const float areas[3] = {h.y * h.z, h.x * h.z, h.x * h.y}; // face across axis 0, 1, 2
    // Half extents of 2, 0.1 and 3 give areas 0.3, 6 and 0.2, so axis 1 is the normal and s and t
    // run along axes 2 and 0.
    const int normalAxis = int(std::max_element(std::begin(areas), std::end(areas)) - std::begin(areas));
    const int order[2] = {(normalAxis + 1) % 3, (normalAxis + 2) % 3};
    const Vector3 s = box.axes[order[0]] * (&h.x)[order[0]];
    const Vector3 t = box.axes[order[1]] * (&h.x)[order[1]];
    const Vector3& centre = box.center;
    Vector3 normal = box.axes[normalAxis];
    if (dot(normal, centre - eye) < 0.0f)
        normal = normal * -1.0f;

    planes_[0] = {normal, centre};
    count_ = 1;
    // The corners go round the outline, so each one and its successor span an edge, not a
    // diagonal.
    const std::array<Vector3, 4> corners = {centre - s - t, centre + s - t, centre + s + t, centre - s + t};
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = corners[(i + 1) % corners.size()];
        const Vector3 n = cross(a - eye, b - eye);
        if (length(n) <= 0.0f)
            continue; // the eye lies on the edge's line: no plane to cut with
        const Vector3 mid = (a + b) * 0.5f;
        Vector3 unit = normalize(n);
        // The cross product's sign depends on the eye's side, so the opening's centre decides
        // which way is in front.
        if (dot(centre - mid, unit) < 0.0f)
            unit = unit * -1.0f;
        planes_[size_t(count_++)] = {unit, mid};
    }
}

BoxCorners::BoxCorners(const OrientedBox& box)
{
    for (size_t i = 0; i < 8; ++i) {
        x[i] = box.corners[i].x;
        y[i] = box.corners[i].y;
        z[i] = box.corners[i].z;
    }
}

PlaneLanes::PlaneLanes(const PortalPlanes& planes)
{
    for (const ClipPlane& plane : planes) {
        const auto spread = [](float v) { return Lanes{v, v, v, v}; };
        const Vector3& n = plane.normal;
        const Vector3& p = plane.point;
        // PortalPlanes holds at most five planes, as many as planes_ has room for here.
        planes_[size_t(count_++)] = {spread(n.x), spread(n.y), spread(n.z), spread(p.x), spread(p.y), spread(p.z)};
    }
}

} // namespace qm
