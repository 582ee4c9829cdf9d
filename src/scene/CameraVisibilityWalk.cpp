#include "scene/CameraVisibility.h"

#include "core/volume/Intersection.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <algorithm>

namespace qm {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool inRange(int32_t index, size_t count)
{
    return index >= 0 && size_t(index) < count;
}

// The area across the portal from `from`: side 0's, or side 1's when side 0 is `from`.
int32_t otherSide(const PvsPortal& portal, int32_t from)
{
    return portal.sides[0].area == from ? portal.sides[1].area : portal.sides[0].area;
}

bool samePlace(const Pose& a, const Pose& b)
{
    return a.translation == b.translation && a.rotation.row[2] == b.rotation.row[2];
}

} // namespace

void CameraVisibility::startFrame()
{
    const size_t count = pvs_.portals.size();
    routes_.clear(count);
    inViewAndOpen_.assign(count, -1);
    cutByNear_.assign(count, -1);
    planes_.assign(count, {});
    planesMade_.assign(count, false);
    pose_ = camera_.viewpointPose();
    near_ = PortalPlanes::nearPlane(pose_);
}

bool CameraVisibility::testPortals()
{
    resetLists();
    if (!updateAreas())
        return false;
    const size_t from = routes_.size();
    for (int32_t area : currentAreas_)
        enterFromArea(area);
    walkRoutes(from);
    return true;
}

void CameraVisibility::walkFromArea(int32_t area)
{
    const size_t from = routes_.size();
    enterFromArea(area);
    walkRoutes(from);
}

void CameraVisibility::enterFromArea(int32_t area)
{
    if (!inRange(area, pvs_.areas.size()) || !recordsMatchScene())
        return;
    if (inViewAndOpen_.size() != pvs_.portals.size() || !samePlace(camera_.viewpointPose(), pose_))
        startFrame();
    for (int32_t p : pvs_.areas[size_t(area)]->portals) {
        if (!inRange(p, pvs_.portals.size()))
            continue;
        const int32_t b = otherSide(*pvs_.portals[size_t(p)], area);
        // A portal to nowhere ends the walk from this area.
        if (b < 0)
            break;
        if (inRange(b, pvs_.areas.size()) && inViewAndOpen(p))
            routes_.offer(sideOf(p, b), p, b, -1);
    }
}

void CameraVisibility::walkRoutes(size_t from)
{
    for (size_t i = from; i < routes_.size(); ++i)
        if (!routes_[i].dropped)
            passRoute(int32_t(i));
}

void CameraVisibility::passRoute(int32_t route)
{
    const int32_t p = routes_[size_t(route)].portal;
    const int32_t b = routes_[size_t(route)].area;
    portalRecords_[size_t(p)].visible = true;
    areaRecords_[size_t(b)].visible = true;
    for (int32_t q : pvs_.areas[size_t(b)]->portals) {
        if (q == p || !inRange(q, pvs_.portals.size()))
            continue;
        const PvsPortal& ahead = *pvs_.portals[size_t(q)];
        const int32_t c = otherSide(ahead, b);
        bool revisits = false;
        if (c < 0 || contains(ahead.blockedPortals, q) || contains(ahead.blockedAreas, c) || cutByNearPlane(q) ||
            !letsThrough(route, q, c, revisits))
            continue;
        std::vector<int32_t>& seen = portalRecords_[size_t(q)].seenThrough;
        if (!contains(seen, p))
            seen.push_back(p);
        if (!revisits && inRange(c, pvs_.areas.size()) && inViewAndOpen(q))
            routes_.offer(sideOf(q, c), q, c, route);
    }
}

bool CameraVisibility::letsThrough(int32_t route, int32_t portal, int32_t area, bool& revisits)
{
    const IntersectionOBBox& box = pvs_.portals[size_t(portal)]->box;
    for (; route >= 0; route = routes_[size_t(route)].parent) {
        const int32_t passed = routes_[size_t(route)].portal;
        const PvsPortal& behind = *pvs_.portals[size_t(passed)];
        revisits = revisits || passed == portal;
        if (contains(behind.blockedPortals, portal) || contains(behind.blockedAreas, area))
            return false;
        const std::vector<ClipPlane>& planes = planesOf(passed);
        if (std::any_of(planes.begin(), planes.end(),
                        [&](const ClipPlane& plane) { return PortalPlanes::cutsOff(plane, box); }))
            return false;
    }
    return true;
}

bool CameraVisibility::inViewAndOpen(int32_t portal)
{
    int8_t& known = inViewAndOpen_[size_t(portal)];
    if (known < 0)
        known = camera_.viewFrustum().intersects(pvs_.portals[size_t(portal)]->box) && pvs_.isPortalOpen(portal);
    return known != 0;
}

bool CameraVisibility::cutByNearPlane(int32_t portal)
{
    int8_t& known = cutByNear_[size_t(portal)];
    if (known < 0)
        known = PortalPlanes::cutsOff(near_, pvs_.portals[size_t(portal)]->box);
    return known != 0;
}

size_t CameraVisibility::sideOf(int32_t portal, int32_t area) const
{
    return size_t(portal) * 2 + (pvs_.portals[size_t(portal)]->sides[0].area == area ? 0 : 1);
}

const std::vector<ClipPlane>& CameraVisibility::planesOf(int32_t portal)
{
    if (!planesMade_[size_t(portal)]) {
        planes_[size_t(portal)] = PortalPlanes::of(*pvs_.portals[size_t(portal)], pose_.translation);
        planesMade_[size_t(portal)] = true;
    }
    return planes_[size_t(portal)];
}

} // namespace qm
