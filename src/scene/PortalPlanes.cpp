#include "scene/PortalPlanes.h"

#include "scene/pvs/PvsArea.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace qm {

namespace {

// Four floats or four lane masks; each lane computes as the one-corner test does.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneMasks __attribute__((vector_size(16)));

Lanes load(const float* values)
{
    Lanes lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
}

bool anyLane(const LaneMasks& masks)
{
    uint64_t words[2];
    std::memcpy(words, &masks, sizeof words);
    return (words[0] | words[1]) != 0;
}

} // namespace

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
    const std::array<Vector3, 4> corners = {centre - s - t, centre + s - t, centre + s + t, centre - s + t};
    for (size_t i = 0; i < corners.size(); ++i) {
        const Vector3& a = corners[i];
        const Vector3& b = corners[(i + 1) % corners.size()];
        const Vector3 n = cross(a - eye, b - eye);
        if (length(n) <= 0.0f)
            continue; // the eye lies on the edge's line: no plane to cut with
        const Vector3 mid = (a + b) * 0.5f;
        Vector3 unit = normalize(n);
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

bool PortalPlanes::cutOff(const BoxCorners& corners) const
{
    const Lanes x0 = load(corners.x), y0 = load(corners.y), z0 = load(corners.z);
    const Lanes x1 = load(corners.x + 4), y1 = load(corners.y + 4), z1 = load(corners.z + 4);
    for (int32_t i = 0; i < count_; ++i) {
        const Vector3& n = planes_[size_t(i)].normal;
        const Vector3& p = planes_[size_t(i)].point;
        // dot(corner - point, normal), summed in the same order.
        const Lanes along0 = (x0 - p.x) * n.x + (y0 - p.y) * n.y + (z0 - p.z) * n.z;
        const Lanes along1 = (x1 - p.x) * n.x + (y1 - p.y) * n.y + (z1 - p.z) * n.z;
        if (!anyLane((along0 > 0.0f) | (along1 > 0.0f)))
            return true;
    }
    return false;
}

} // namespace qm
