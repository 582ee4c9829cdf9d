#include "scene/CameraVisibility.h"

#include "core/math/Pose.h"
#include "core/volume/Intersection.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace qm {

namespace {

bool contains(const std::vector<int32_t>& sorted, int32_t value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

std::vector<int32_t> sortedUnion(const std::vector<int32_t>& sorted, std::vector<int32_t> more)
{
    std::sort(more.begin(), more.end());
    std::vector<int32_t> out;
    out.reserve(sorted.size() + more.size());
    std::set_union(sorted.begin(), sorted.end(), more.begin(), more.end(), std::back_inserter(out));
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void keepCommon(std::vector<int32_t>& sorted, const std::vector<int32_t>& other)
{
    std::vector<int32_t> out;
    std::set_intersection(sorted.begin(), sorted.end(), other.begin(), other.end(), std::back_inserter(out));
    sorted = std::move(out);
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

} // namespace

void CameraVisibility::startFrame()
{
    const size_t count = pvs_.portals.size();
    passes_.assign(count * 2, Pass::None);
    queuedAt_.assign(count * 2, 0);
    planes_.assign(count, {});
    planesMade_.assign(count, false);
}

bool CameraVisibility::testPortals()
{
    resetLists();
    if (!updateAreas())
        return false;
    for (int32_t area : std::vector<int32_t>(currentAreas_))
        walkFromArea(area);
    return true;
}

void CameraVisibility::walkFromArea(int32_t area)
{
    if (!inRange(area, pvs_.areas.size()) || !recordsMatchScene())
        return;
    const Pose pose = camera_.viewpointPose();
    if (passes_.size() != pvs_.portals.size() * 2 || !(pose.translation == eye_))
        startFrame();
    eye_ = pose.translation;
    near_ = {normalize(pose.rotation.row[2] * -1.0f), pose.translation};
    std::vector<Step> first;
    for (int32_t p : pvs_.areas[size_t(area)]->portals) {
        if (!inRange(p, pvs_.portals.size()))
            continue;
        const PvsPortal& portal = *pvs_.portals[size_t(p)];
        const int32_t b = otherSide(portal, area);
        // A portal to nowhere ends the walk from this area.
        if (b < 0)
            break;
        queue(first, {p, b, {{}, sortedUnion({}, portal.blockedAreas), sortedUnion({}, portal.blockedPortals)}});
    }
    walkLevels(std::move(first));
}

// Breadth first: every path of n steps has reached its portal before a portal of step n + 1
// is passed, so a portal's view is widened by all its shortest paths before it is used.
void CameraVisibility::walkLevels(std::vector<Step> level)
{
    std::vector<Step> next;
    while (!level.empty()) {
        for (const Step& step : level)
            passes_[passIndex(step.portal, step.area)] = Pass::Done;
        for (const Step& step : level)
            walkStep(step, next);
        level.swap(next);
        next.clear();
    }
}

void CameraVisibility::queue(std::vector<Step>& next, Step step)
{
    const size_t index = passIndex(step.portal, step.area);
    if (passes_[index] == Pass::Done)
        return;
    if (passes_[index] == Pass::None) {
        passes_[index] = Pass::Queued;
        queuedAt_[index] = next.size();
        next.push_back(std::move(step));
        return;
    }
    View& view = next[queuedAt_[index]].view;
    keepCommon(view.through, step.view.through);
    keepCommon(view.blockedAreas, step.view.blockedAreas);
    keepCommon(view.blockedPortals, step.view.blockedPortals);
}

size_t CameraVisibility::passIndex(int32_t portal, int32_t area) const
{
    return size_t(portal) * 2 + (pvs_.portals[size_t(portal)]->sides[0].area == area ? 0 : 1);
}

void CameraVisibility::walkStep(const Step& step, std::vector<Step>& next)
{
    const int32_t p = step.portal;
    const int32_t b = step.area;
    if (!inRange(b, pvs_.areas.size()))
        return;
    const PvsPortal& portal = *pvs_.portals[size_t(p)];
    if (!camera_.viewFrustum().intersects(portal.box) || !pvs_.isPortalOpen(p))
        return;
    portalRecords_[size_t(p)].visible = true;
    areaRecords_[size_t(b)].visible = true;
    const std::vector<int32_t> through = sortedUnion(step.view.through, {p});

    for (int32_t q : pvs_.areas[size_t(b)]->portals) {
        if (q < 0 || q == p || !inRange(q, pvs_.portals.size()))
            continue;
        const PvsPortal& ahead = *pvs_.portals[size_t(q)];
        const int32_t c = otherSide(ahead, b);
        if (c < 0)
            continue;
        std::vector<int32_t> blockedAreas = sortedUnion(step.view.blockedAreas, ahead.blockedAreas);
        std::vector<int32_t> blockedPortals = sortedUnion(step.view.blockedPortals, ahead.blockedPortals);
        if (contains(blockedPortals, q) || contains(blockedAreas, c) || cutsOff(through, ahead))
            continue;
        std::vector<int32_t>& seen = portalRecords_[size_t(q)].seenThrough;
        if (std::find(seen.begin(), seen.end(), p) == seen.end())
            seen.push_back(p);
        queue(next, {q, c, {through, std::move(blockedAreas), std::move(blockedPortals)}});
    }
}

// True when some plane of the view leaves every corner of the portal's box behind it.
bool CameraVisibility::cutsOff(const std::vector<int32_t>& through, const PvsPortal& portal)
{
    const auto& corners = portal.box.box().corners;
    const auto behind = [&](const ClipPlane& plane) {
        return std::none_of(std::begin(corners), std::end(corners),
                            [&](const Vector3& corner) { return plane.inFront(corner); });
    };
    if (behind(near_))
        return true;
    for (int32_t p : through) {
        const std::vector<ClipPlane>& planes = planesOf(p);
        if (std::any_of(planes.begin(), planes.end(), behind))
            return true;
    }
    return false;
}

const std::vector<CameraVisibility::ClipPlane>& CameraVisibility::planesOf(int32_t portal)
{
    if (!planesMade_[size_t(portal)]) {
        planes_[size_t(portal)] = portalPlanes(*pvs_.portals[size_t(portal)], eye_);
        planesMade_[size_t(portal)] = true;
    }
    return planes_[size_t(portal)];
}

// The plane of the portal's opening and one plane through the eye along each edge, all
// facing away from the camera into what the portal shows.
std::vector<CameraVisibility::ClipPlane> CameraVisibility::portalPlanes(const PvsPortal& portal,
                                                                        const Vector3& eye) const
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

    std::vector<ClipPlane> planes{{normal, centre}};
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
        planes.push_back({unit, mid});
    }
    return planes;
}

} // namespace qm
