#include "scene/CameraVisibility.h"

#include "core/volume/Intersection.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

namespace qm {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t value)
{
    for (int32_t v : list)
        if (v == value)
            return true;
    return false;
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

// Whether the portal's blocked lists hold the portal ahead or the area it leads into.
bool blocks(const PvsPortal& portal, int32_t ahead, int32_t area)
{
    return contains(portal.blockedPortals, ahead) || contains(portal.blockedAreas, area);
}

bool samePose(const Pose& a, const Pose& b)
{
    return a.translation == b.translation && a.rotation.row[0] == b.rotation.row[0] &&
           a.rotation.row[1] == b.rotation.row[1] && a.rotation.row[2] == b.rotation.row[2];
}

} // namespace

void CameraVisibility::startFrame()
{
    // What the last walk passed is listed before its routes go.
    fillSeenThrough();
    const size_t count = pvs_.portals.size();
    routes_.clear(count);
    tests_.assign(count, {});
    planes_.resize(count);
    cuts_.newFrame();
    pose_ = camera_.viewpointPose();
    near_ = PortalPlanes::nearPlane(pose_);
    seenThroughPending_ = false;
    seenThroughFilled_ = 0;
    listExits();
}

void CameraVisibility::listExits()
{
    exits_.clear();
    exitStart_.clear();
    for (size_t b = 0; b < pvs_.areas.size(); ++b) {
        exitStart_.push_back(uint32_t(exits_.size()));
        for (int32_t q : pvs_.areas[b]->portals) {
            if (!inRange(q, pvs_.portals.size()))
                continue;
            const int32_t c = otherSide(*pvs_.portals[size_t(q)], int32_t(b));
            if (inRange(c, pvs_.areas.size()))
                exits_.push_back({q, c, uint32_t(sideOf(q, c))});
        }
    }
    exitStart_.push_back(uint32_t(exits_.size()));
    exitEnd_.assign(exitStart_.begin() + 1, exitStart_.end());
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
    if (tests_.size() != pvs_.portals.size() || exitStart_.size() != pvs_.areas.size() + 1 ||
        !samePose(camera_.viewpointPose(), pose_))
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
    seenThroughPending_ = seenThroughPending_ || routes_.size() > from;
}

// Flags the route's portal and area and queues the ways on from there that reach something
// new: a side that keeps a route starting there takes no other.
void CameraVisibility::passRoute(int32_t route)
{
    routes_.markPassed(size_t(route));
    const int32_t p = routes_[size_t(route)].portal;
    const int32_t b = routes_[size_t(route)].area;
    portalRecords_[size_t(p)].visible = true;
    areaRecords_[size_t(b)].visible = true;
    // Exits out of view, shut or into a closed side stay so for the frame: they leave the list.
    uint32_t kept = exitStart_[size_t(b)];
    for (uint32_t i = kept; i < exitEnd_[size_t(b)]; ++i) {
        const Exit exit = exits_[i];
        if (routes_.closed(exit.side) || !inViewAndOpen(exit.portal))
            continue;
        exits_[kept++] = exit;
        bool revisits = false;
        if (exit.portal != p && letsThrough(route, exit.portal, exit.area, revisits) && !revisits)
            routes_.offer(exit.side, exit.portal, exit.area, route);
    }
    exitEnd_[size_t(b)] = kept;
}

// Each passed route lists its portal in the seenThrough list of every portal it lets through.
void CameraVisibility::fillSeenThrough() const
{
    if (!seenThroughPending_)
        return;
    seenThroughPending_ = false;
    // Routes of a block the scene no longer holds list nothing.
    if (tests_.size() != pvs_.portals.size() || !recordsMatchScene())
        return;
    for (size_t i = seenThroughFilled_; i < routes_.size(); ++i) {
        if (!routes_[i].passed)
            continue;
        const int32_t p = routes_[i].portal;
        for (int32_t q : pvs_.areas[size_t(routes_[i].area)]->portals) {
            if (q == p || !inRange(q, pvs_.portals.size()))
                continue;
            const int32_t c = otherSide(*pvs_.portals[size_t(q)], routes_[i].area);
            bool revisits = false;
            if (c >= 0 && letsThrough(int32_t(i), q, c, revisits))
                portalRecords_[size_t(q)].seenThrough.push_back(p);
        }
    }
    seenThroughFilled_ = routes_.size();
    dropRepeatedSeenThrough();
}

// Each seenThrough list keeps the first of each portal.
void CameraVisibility::dropRepeatedSeenThrough() const
{
    listed_.resize(portalRecords_.size());
    for (PortalRecord& record : portalRecords_) {
        std::vector<int32_t>& seen = record.seenThrough;
        size_t kept = 0;
        for (int32_t p : seen)
            if (!listed_[size_t(p)]) {
                listed_[size_t(p)] = 1;
                seen[kept++] = p;
            }
        seen.resize(kept);
        for (int32_t p : seen)
            listed_[size_t(p)] = 0;
    }
}

bool CameraVisibility::letsThrough(int32_t route, int32_t portal, int32_t area, bool& revisits) const
{
    const PvsPortal& ahead = *pvs_.portals[size_t(portal)];
    if (blocks(ahead, portal, area) || cutByNearPlane(portal))
        return false;
    for (; route >= 0; route = routes_[size_t(route)].parent) {
        const int32_t passed = routes_[size_t(route)].portal;
        revisits = revisits || passed == portal;
        if (blocks(*pvs_.portals[size_t(passed)], portal, area) || cutsOff(passed, portal))
            return false;
    }
    return true;
}

bool CameraVisibility::inViewAndOpen(int32_t portal)
{
    int8_t& known = tests_[size_t(portal)].inViewAndOpen;
    if (known < 0)
        known = camera_.viewFrustum().intersects(pvs_.portals[size_t(portal)]->box) && pvs_.isPortalOpen(portal);
    return known != 0;
}

bool CameraVisibility::cutByNearPlane(int32_t portal) const
{
    int8_t& known = tests_[size_t(portal)].cutByNear;
    if (known < 0)
        known = PortalPlanes::cutsOff(near_, pvs_.portals[size_t(portal)]->box);
    return known != 0;
}

bool CameraVisibility::cutsOff(int32_t passed, int32_t ahead) const
{
    int8_t& known = cuts_.at(passed, ahead);
    if (known < 0)
        known = planesOf(passed).cutOff(pvs_.portals[size_t(ahead)]->box) ? 1 : 0;
    return known != 0;
}

size_t CameraVisibility::sideOf(int32_t portal, int32_t area) const
{
    return size_t(portal) * 2 + (pvs_.portals[size_t(portal)]->sides[0].area == area ? 0 : 1);
}

const PortalPlanes& CameraVisibility::planesOf(int32_t portal) const
{
    PortalTests& tests = tests_[size_t(portal)];
    if (!tests.planesMade) {
        planes_[size_t(portal)] = PortalPlanes(*pvs_.portals[size_t(portal)], pose_.translation);
        tests.planesMade = true;
    }
    return planes_[size_t(portal)];
}

} // namespace qm
