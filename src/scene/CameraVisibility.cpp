#include "scene/CameraVisibility.h"

#include "core/math/Pose.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/volume/Intersection.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

void append(std::vector<int32_t>& list, const std::vector<int32_t>& more)
{
    list.insert(list.end(), more.begin(), more.end());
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

void writeList(StreamWriter& out, const std::vector<int32_t>& list)
{
    out.u32(uint32_t(list.size()));
    for (int32_t v : list)
        out.i32(v);
}

void readList(StreamReader& in, std::vector<int32_t>& list)
{
    list.resize(in.count(4));
    for (int32_t& v : list)
        v = in.i32();
}

} // namespace

void CameraVisibility::resize()
{
    areaRecords_.resize(pvs_.areas.size());
    portalRecords_.resize(pvs_.portals.size());
    sized_ = true;
}

void CameraVisibility::resetLists()
{
    for (PortalRecord& record : portalRecords_) {
        record.visible = false;
        record.seenThrough.clear();
    }
}

bool CameraVisibility::updateAreas()
{
    if (!recordsMatchScene())
        resize();
    const std::vector<int32_t> previous = currentAreas_;
    currentAreas_.clear();
    const Intersection& eye = camera_.pointVolume();
    for (size_t k = 0; k < pvs_.areas.size(); ++k) {
        for (const auto& box : pvs_.areas[k]->boxes) {
            if (box->intersects(eye)) {
                currentAreas_.push_back(int32_t(k));
                areaRecords_[k].visible = true;
                break;
            }
        }
    }
    allVisible_ = pvs_.areas.empty();
    // A camera that leaves every area stays in the ones it was last in.
    if (currentAreas_.empty()) {
        currentAreas_ = previous;
        if (currentAreas_.empty())
            allVisible_ = true;
    }
    for (AreaRecord& record : areaRecords_) {
        record.visible = allVisible_;
        record.list.clear();
    }
    if (allVisible_)
        return false;
    for (int32_t area : currentAreas_)
        if (inRange(area, areaRecords_.size()))
            areaRecords_[size_t(area)].visible = true;
    return true;
}

void CameraVisibility::walkFromArea(int32_t area)
{
    if (!inRange(area, pvs_.areas.size()) || !recordsMatchScene())
        return;
    const Pose pose = camera_.viewpointPose();
    const ClipPlane near{normalize(pose.rotation.row[2] * -1.0f), pose.translation};
    for (int32_t p : pvs_.areas[size_t(area)]->portals) {
        if (!inRange(p, pvs_.portals.size()))
            continue;
        const PvsPortal& portal = *pvs_.portals[size_t(p)];
        const int32_t b = otherSide(portal, area);
        // A portal to nowhere ends the walk from this area.
        if (b < 0)
            return;
        walkStep({p, b, portal.blockedAreas, portal.blockedPortals, {}, {near}});
    }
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

void CameraVisibility::walkStep(const Step& step)
{
    const int32_t p = step.portal;
    const int32_t b = step.area;
    if (!inRange(b, pvs_.areas.size()) || !inRange(p, pvs_.portals.size()) || contains(step.visited, p))
        return;
    const PvsPortal& portal = *pvs_.portals[size_t(p)];
    if (!camera_.viewFrustum().intersects(portal.box) || !pvs_.isPortalOpen(p))
        return;
    std::vector<int32_t> visited = step.visited;
    visited.push_back(p);
    portalRecords_[size_t(p)].visible = true;
    areaRecords_[size_t(b)].visible = true;

    const Vector3 eye = camera_.viewpointPose().translation;
    std::vector<ClipPlane> planes = step.planes;
    for (const ClipPlane& plane : portalPlanes(portal, eye))
        planes.push_back(plane);

    for (int32_t q : pvs_.areas[size_t(b)]->portals) {
        if (q < 0 || q == p || !inRange(q, pvs_.portals.size()))
            continue;
        const PvsPortal& next = *pvs_.portals[size_t(q)];
        const int32_t c = otherSide(next, b);
        if (c < 0)
            continue;
        std::vector<int32_t> blockedAreas = step.blockedAreas;
        append(blockedAreas, next.blockedAreas);
        std::vector<int32_t> blockedPortals = step.blockedPortals;
        append(blockedPortals, next.blockedPortals);
        if (contains(blockedPortals, q) || contains(blockedAreas, c))
            continue;
        const auto& corners = next.box.box().corners;
        const bool cut = std::any_of(planes.begin(), planes.end(), [&](const ClipPlane& plane) {
            return std::none_of(std::begin(corners), std::end(corners),
                                [&](const Vector3& corner) { return plane.inFront(corner); });
        });
        if (cut)
            continue;
        std::vector<int32_t>& seen = portalRecords_[size_t(q)].seenThrough;
        if (!contains(seen, p))
            seen.push_back(p);
        walkStep({q, c, std::move(blockedAreas), std::move(blockedPortals), visited, planes});
    }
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

void CameraVisibility::applyObjectVisibility()
{
    for (auto& record : pvs_.objects)
        if (record)
            pvs_.applyCameraVisibility(*record, *this);
}

bool CameraVisibility::areaVisible(int32_t area) const
{
    return inRange(area, areaRecords_.size()) && areaRecords_[size_t(area)].visible;
}

bool CameraVisibility::portalVisible(int32_t portal) const
{
    return inRange(portal, portalRecords_.size()) && portalRecords_[size_t(portal)].visible;
}

bool CameraVisibility::recordsMatchScene() const
{
    return areaRecords_.size() == pvs_.areas.size() && portalRecords_.size() == pvs_.portals.size();
}

int32_t CameraVisibility::write(DataStream& stream) const
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u8(allVisible_ ? 1 : 0).u8(sized_ ? 1 : 0);
    out.u32(uint32_t(areaRecords_.size()));
    for (const AreaRecord& record : areaRecords_) {
        out.u8(record.visible ? 1 : 0);
        writeList(out, record.list);
    }
    out.u32(uint32_t(portalRecords_.size()));
    for (const PortalRecord& record : portalRecords_) {
        out.u8(record.visible ? 1 : 0);
        writeList(out, record.seenThrough);
    }
    writeList(out, currentAreas_);
    return out.ok() ? stream.tell() - start : out.result();
}

int32_t CameraVisibility::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const bool allVisible = in.u8() != 0;
    const bool sized = in.u8() != 0;
    // A record is at least its flag byte and its list count.
    std::vector<AreaRecord> areas(in.count(5));
    for (AreaRecord& record : areas) {
        record.visible = in.u8() != 0;
        readList(in, record.list);
    }
    std::vector<PortalRecord> portals(in.count(5));
    for (PortalRecord& record : portals) {
        record.visible = in.u8() != 0;
        readList(in, record.seenThrough);
    }
    std::vector<int32_t> current;
    readList(in, current);
    if (in.failed())
        return -1;
    for (const PortalRecord& record : portals)
        for (int32_t p : record.seenThrough)
            if (!inRange(p, portals.size()))
                return -1;
    for (int32_t area : current)
        if (!inRange(area, areas.size()))
            return -1;
    allVisible_ = allVisible;
    sized_ = sized;
    areaRecords_ = std::move(areas);
    portalRecords_ = std::move(portals);
    currentAreas_ = std::move(current);
    return stream.tell() - start;
}

void CameraVisibility::clear()
{
    areaRecords_.clear();
    portalRecords_.clear();
    currentAreas_.clear();
    sized_ = false;
}

void CameraVisibility::release()
{
    for (PortalRecord& record : portalRecords_)
        record.seenThrough.clear();
    for (AreaRecord& record : areaRecords_)
        record.list.clear();
}

} // namespace qm
