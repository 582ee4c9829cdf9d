/*
 * Keeps one camera's area and portal visibility: it finds the areas the camera stands in, sets
 * their flags, and saves and restores the result. For a frame, resetLists comes first, then
 * updateAreas, whose true result asks for a walk, and then applyObjectVisibility passes the
 * outcome to the scene's objects. The seenThrough lists are filled late from the frame's routes,
 * so code that replaces or saves them must first drop or complete the pending fill.
 */
#include "scene/CameraVisibility.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/volume/Intersection.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

namespace qm {

namespace {

bool inRange(int32_t index, size_t count)
{
    return index >= 0 && size_t(index) < count;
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
    // Pending lists are filled before the records they belong to change in number.
    fillSeenThrough();
    areaRecords_.resize(pvs_.areas.size());
    portalRecords_.resize(pvs_.portals.size());
    sized_ = true;
}

void CameraVisibility::resetLists()
{
    // Dropped before the lists are emptied, or a later read could fill them again from the old
    // routes.
    dropPendingSeenThrough();
    for (PortalRecord& record : portalRecords_) {
        record.visible = false;
        record.seenThrough.clear();
    }
    startFrame();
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
                // One box is enough; going on could list the same area twice.
                break;
            }
        }
    }
    // A scene without areas has nothing to cull by, so everything counts as visible.
    allVisible_ = pvs_.areas.empty();
    // A camera that leaves every area stays in the ones it was last in.
    if (currentAreas_.empty()) {
        currentAreas_ = previous;
        if (currentAreas_.empty())
            allVisible_ = true;
    }
    for (AreaRecord& record : areaRecords_) {
        // Flags start afresh each time, which clears areas seen last frame but not current now.
        record.visible = allVisible_;
        record.list.clear();
    }
    if (allVisible_)
        return false;
    // Areas kept from an earlier update may exceed a scene that has since shrunk: area 7 is
    // skipped when 5 remain.
    for (int32_t area : currentAreas_)
        if (inRange(area, areaRecords_.size()))
            areaRecords_[size_t(area)].visible = true;
    return true;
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
    // Reads the portal's own flag alone; updateAreas can set allVisible_ without touching it, so
    // ask allVisible() as well.
    return inRange(portal, portalRecords_.size()) && portalRecords_[size_t(portal)].visible;
}

bool CameraVisibility::recordsMatchScene() const
{
    return areaRecords_.size() == pvs_.areas.size() && portalRecords_.size() == pvs_.portals.size();
}

int32_t CameraVisibility::write(DataStream& stream) const
{
    // Completes the lists first, so the saved records do not depend on routes, which are not
    // written.
    fillSeenThrough();
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    // read takes the fields in this same order. One area with an empty list, no portals and no
    // current areas take 2 + 4 + 5 + 4 + 4 = 19 bytes.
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
    // Everything goes into locals until the checks pass, so a failed read leaves this object
    // unchanged, though the stream has moved.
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
    // Keeps routes of the frame before the read from being added to the lists just loaded.
    dropPendingSeenThrough();
    allVisible_ = allVisible;
    sized_ = sized;
    areaRecords_ = std::move(areas);
    portalRecords_ = std::move(portals);
    currentAreas_ = std::move(current);
    return stream.tell() - start;
}

void CameraVisibility::clear()
{
    dropPendingSeenThrough();
    areaRecords_.clear();
    portalRecords_.clear();
    currentAreas_.clear();
    sized_ = false;
}

void CameraVisibility::release()
{
    // Unlike clear, this keeps the records, their visible flags and the current areas, and empties
    // just the lists.
    dropPendingSeenThrough();
    for (PortalRecord& record : portalRecords_)
        record.seenThrough.clear();
    for (AreaRecord& record : areaRecords_)
        record.list.clear();
}

void CameraVisibility::dropPendingSeenThrough()
{
    seenThroughPending_ = false;
    // With 12 routes the mark becomes 12, so none of them is left to list.
    seenThroughFilled_ = routes_.size();
}

} // namespace qm
