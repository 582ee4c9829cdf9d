/*
 * Works out what a camera sees through portals by plain recursion. walk() clears the results,
 * flags the starting areas and calls walkFromArea() for each, which tries every starting portal
 * with step(); step() marks what it passes and recurses into the area behind. The results are
 * members shared by all paths, while each path's own state is copied on the way down. The free
 * functions at the end bring an engine walk's records into the same form, so that the two can be
 * compared directly.
 */
#include "LiteralPortalWalk.h"

#include "core/volume/Intersection.h"
#include "scene/CameraVisibility.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <algorithm>

namespace qm::test {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

void append(std::vector<int32_t>& list, const std::vector<int32_t>& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

int32_t otherSide(const PvsPortal& portal, int32_t from)
{
    // Gives side 0 whenever side 1 is the one asked from; callers take a negative area as nothing
    // behind the portal.
    return portal.sides[0].area == from ? portal.sides[1].area : portal.sides[0].area;
}

} // namespace

void LiteralPortalWalk::walk(const std::vector<int32_t>& currentAreas)
{
    areas.assign(pvs_.areas.size(), false);
    portals.assign(pvs_.portals.size(), false);
    seenThrough.assign(pvs_.portals.size(), {});
    steps = 0;
    longestPath = 0;
    for (int32_t area : currentAreas)
        areas[size_t(area)] = true;
    for (int32_t area : currentAreas)
        walkFromArea(area);
    // Paths add entries in the order they are found, so sorting makes the lists comparable with
    // the engine's.
    for (std::vector<int32_t>& list : seenThrough)
        std::sort(list.begin(), list.end());
}

void LiteralPortalWalk::walkFromArea(int32_t area)
{
    const ClipPlane near = PortalPlanes::nearPlane(camera_.viewpointPose());
    for (int32_t p : pvs_.areas[size_t(area)]->portals) {
        if (p < 0)
            continue;
        const PvsPortal& portal = *pvs_.portals[size_t(p)];
        const int32_t b = otherSide(portal, area);
        if (b < 0)
            return;
        // The path starts out with this portal's blocked lists and the near plane, but they are
        // applied only to the portals after it.
        step(p, b, {portal.blockedAreas, portal.blockedPortals, {}, {near}});
    }
}

void LiteralPortalWalk::step(int32_t p, int32_t b, const Path& path)
{
    // Counted before the tests, so refused portals are steps too.
    ++steps;
    const PvsPortal& portal = *pvs_.portals[size_t(p)];
    // Refusing a portal already on the path is what ends cycles: no path can be longer than the
    // number of portals.
    if (b < 0 || contains(path.visited, p) || !camera_.viewFrustum().intersects(portal.box) || !pvs_.isPortalOpen(p))
        return;
    std::vector<int32_t> visited = path.visited;
    visited.push_back(p);
    longestPath = std::max(longestPath, visited.size());
    portals[size_t(p)] = true;
    areas[size_t(b)] = true;
    std::vector<ClipPlane> planes = path.planes;
    const PortalPlanes own(portal, camera_.viewpointPose().translation);
    planes.insert(planes.end(), own.begin(), own.end());

    for (int32_t q : pvs_.areas[size_t(b)]->portals) {
        if (q < 0 || q == p)
            continue;
        const PvsPortal& ahead = *pvs_.portals[size_t(q)];
        const int32_t c = otherSide(ahead, b);
        if (c < 0)
            continue;
        // The portal ahead adds its own blocked lists before the test, so they can rule out that
        // portal itself or the area behind it.
        Path next{path.blockedAreas, path.blockedPortals, visited, planes};
        append(next.blockedAreas, ahead.blockedAreas);
        append(next.blockedPortals, ahead.blockedPortals);
        if (contains(next.blockedPortals, q) || contains(next.blockedAreas, c))
            continue;
        if (std::any_of(planes.begin(), planes.end(),
                        [&](const ClipPlane& plane) { return PortalPlanes::cutsOff(plane, ahead.box); }))
            continue;
        // Recorded before step() tests the portal ahead, so a list can name p even if that portal
        // then proves closed or outside the frustum.
        if (!contains(seenThrough[size_t(q)], p))
            seenThrough[size_t(q)].push_back(p);
        step(q, c, next);
    }
}

std::vector<bool> visibleAreas(const CameraVisibility& walk)
{
    std::vector<bool> seen;
    for (const auto& record : walk.areaRecords())
        seen.push_back(record.visible);
    return seen;
}

std::vector<bool> visiblePortals(const CameraVisibility& walk)
{
    std::vector<bool> seen;
    for (const auto& record : walk.portalRecords())
        seen.push_back(record.visible);
    return seen;
}

std::vector<std::vector<int32_t>> sortedSeenThrough(const CameraVisibility& walk)
{
    std::vector<std::vector<int32_t>> lists;
    for (const auto& record : walk.portalRecords()) {
        lists.push_back(record.seenThrough);
        std::sort(lists.back().begin(), lists.back().end());
    }
    return lists;
}

std::vector<int32_t> areasHolding(const VisibilityViewpoint& camera, const ScenePvs& pvs)
{
    std::vector<int32_t> holding;
    for (size_t k = 0; k < pvs.areas.size(); ++k)
        if (std::any_of(pvs.areas[k]->boxes.begin(), pvs.areas[k]->boxes.end(),
                        [&](const auto& box) { return box->intersects(camera.pointVolume()); }))
            holding.push_back(int32_t(k));
    return holding;
}

} // namespace qm::test
