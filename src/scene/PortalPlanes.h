#pragma once

#include "core/math/Pose.h"
#include "core/volume/IntersectionOBBox.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qm {

struct PvsPortal;

// A plane of the portal walk's view: a point is in front when (point - plane point) . normal
// is above 0.
struct ClipPlane {
    Vector3 normal;
    Vector3 point;
};

// A box's eight corners a coordinate at a time, so that a plane tests four at once.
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

    const ClipPlane* begin() const { return planes_.data(); }
    const ClipPlane* end() const { return planes_.data() + count_; }

private:
    std::array<ClipPlane, 5> planes_{};
    int32_t count_ = 0;
};

// A portal's planes with each number spread over four lanes, to test one box after another:
// the same answers as PortalPlanes::cutOff, each lane computing as the one-corner test does.
class PlaneLanes {
public:
    explicit PlaneLanes(const PortalPlanes& planes);

    bool cutOff(const BoxCorners& corners) const
    {
        const Lanes x0 = load(corners.x), y0 = load(corners.y), z0 = load(corners.z);
        const Lanes x1 = load(corners.x + 4), y1 = load(corners.y + 4), z1 = load(corners.z + 4);
        for (int32_t i = 0; i < count_; ++i) {
            const Plane& plane = planes_[size_t(i)];
            // dot(corner - point, normal), summed in the same order.
            const Lanes along0 = (x0 - plane.px) * plane.nx + (y0 - plane.py) * plane.ny + (z0 - plane.pz) * plane.nz;
            const Lanes along1 = (x1 - plane.px) * plane.nx + (y1 - plane.py) * plane.ny + (z1 - plane.pz) * plane.nz;
            if (!anyLane((along0 > 0.0f) | (along1 > 0.0f)))
                return true;
        }
        return false;
    }

private:
    typedef float Lanes __attribute__((vector_size(16)));
    typedef int32_t LaneMasks __attribute__((vector_size(16)));
    struct Plane {
        Lanes nx, ny, nz, px, py, pz;
    };

    static Lanes load(const float* values)
    {
        Lanes lanes;
        std::memcpy(&lanes, values, sizeof lanes);
        return lanes;
    }
    static bool anyLane(const LaneMasks& masks)
    {
        uint64_t words[2];
        std::memcpy(words, &masks, sizeof words);
        return (words[0] | words[1]) != 0;
    }

    std::array<Plane, 5> planes_;
    int32_t count_ = 0;
};

} // namespace qm
