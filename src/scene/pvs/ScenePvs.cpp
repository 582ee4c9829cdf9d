/*
 * Loads, saves and deep-copies the areas and portals of the visibility block, and extends that
 * block with the registration slots for save games. Reading and writing mirror each other, so a
 * change to the field order on one side needs the same change on the other. Areas, portals and
 * registrations refer to each other by position in their arrays, so indices are checked only once
 * the arrays they point into are complete. A broken index or a short stream fails the whole load
 * with a negative result. readState() empties the arrays itself, while read() appends to what is
 * there.
 */
#include "scene/pvs/ScenePvs.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/RecordNames.h"

namespace qm {
namespace {

constexpr uint64_t kBoxBytes = IntersectionOBBox::kStreamSize;

void readIndices(StreamReader& in, std::vector<int32_t>& out)
{
    // The argument to count() is the smallest stored size of one entry, here a single i32, and has
    // to follow the record layout.
    out.resize(in.count(4));
    for (int32_t& v : out)
        v = in.i32();
}

void writeIndices(StreamWriter& out, const std::vector<int32_t>& indices)
{
    out.u32(uint32_t(indices.size()));
    for (int32_t v : indices)
        out.i32(v);
}

void readReferences(StreamReader& in, std::vector<PvsObjectReference>& out)
{
    out.resize(in.count(PvsObjectReference::kStoredSize));
    for (PvsObjectReference& r : out)
        r.read(in);
}

void writeReferences(StreamWriter& out, const std::vector<PvsObjectReference>& references)
{
    out.u32(uint32_t(references.size()));
    for (const PvsObjectReference& r : references)
        r.write(out);
}

// The box reads from the stream itself, past the reader. So the room for it is tested first, and a
// failure is handed to the reader, whose state is all that the callers look at.
void readBox(StreamReader& in, IntersectionOBBox& box)
{
    if (!in.fits(1, kBoxBytes)) {
        in.fail();
        return;
    }
    if (box.read(in.stream()) < 0)
        in.fail();
}

// The box writes straight to the stream, so without the ok() test it would go on writing after an
// earlier failure of the writer.
void writeBox(StreamWriter& out, const IntersectionOBBox& box)
{
    if (out.ok() && box.write(out.stream()) < 0)
        out.fail();
}

// The result is never null. A failure midway shows only in the reader, which read() tests after
// its loops; readPortal() works the same way.
std::unique_ptr<PvsArea> readArea(StreamReader& in, ScenePvs* owner)
{
    auto area = std::make_unique<PvsArea>(owner);
    area->name = readName8(in);
    area->boxes.resize(in.count(kBoxBytes));
    for (auto& box : area->boxes) {
        box = std::make_unique<IntersectionOBBox>();
        readBox(in, *box);
    }
    readIndices(in, area->portals);
    readReferences(in, area->excluded);
    readReferences(in, area->hiddenInside);
    return area;
}

std::unique_ptr<PvsPortal> readPortal(StreamReader& in, ScenePvs* owner)
{
    auto portal = std::make_unique<PvsPortal>(owner);
    portal->name = readName8(in);
    readBox(in, portal->box);
    for (PvsPortal::Side& side : portal->sides) {
        side.area = in.i32();
        readIndices(in, side.indices);
    }
    portal->door.read(in);
    portal->point = readVector(in);
    // Blocked areas are stored before blocked portals, the reverse of their order in the struct.
    readIndices(in, portal->blockedAreas);
    readIndices(in, portal->blockedPortals);
    return portal;
}

// The strict form, which refuses negative entries too: with a count of 3, {0, 2} passes while {3}
// and {-1} fail. An empty list passes.
bool allBelow(const std::vector<int32_t>& indices, size_t count)
{
    for (int32_t v : indices)
        if (v < 0 || size_t(v) >= count)
            return false;
    return true;
}

// An area's portal list may hold negative entries, which the walk skips.
bool noneAtOrAbove(const std::vector<int32_t>& indices, size_t count)
{
    for (int32_t v : indices)
        if (v >= 0 && size_t(v) >= count)
            return false;
    return true;
}

// Takes only the matrix and the half extents from the source; whatever else a box keeps is set up
// by setMatrixAndExtents().
IntersectionOBBox rebuiltBox(const IntersectionOBBox& source)
{
    IntersectionOBBox box;
    box.setMatrixAndExtents(source.matrix(), source.box().halfExtents);
    return box;
}

} // namespace

int32_t ScenePvs::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    // An area or portal record is at least its name byte and its counts.
    const uint32_t areaCount = in.count(1 + 4 * 4);
    for (uint32_t i = 0; i < areaCount && in.ok(); ++i)
        areas.push_back(readArea(in, this));
    // The sum is a portal with empty lists: name byte, box, an area and a count for each of the
    // two sides, the door, the point and two blocked-list counts. Beside the box that makes 169
    // bytes.
    const uint32_t portalCount = in.count(1 + kBoxBytes + 8 * 2 + PvsObjectReference::kStoredSize + 12 + 8);
    for (uint32_t i = 0; i < portalCount && in.ok(); ++i)
        portals.push_back(readPortal(in, this));
    if (in.failed())
        return -1;
    // This has to wait for both arrays, because areas name portals that are stored after them and
    // portals can name later portals.
    if (!indicesValid()) {
        Log::error("Invalid visibility block: area or portal index out of range");
        return -1;
    }
    return stream.tell() - start;
}

bool ScenePvs::indicesValid() const
{
    for (const auto& area : areas)
        if (!noneAtOrAbove(area->portals, portals.size()))
            return false;
    for (const auto& portal : portals) {
        // A side may keep its default of -1. The size is cast to signed because -1 compared with
        // an unsigned size would become a huge number and be refused.
        for (const PvsPortal::Side& side : portal->sides)
            if (side.area < -1 || side.area >= int32_t(areas.size()))
                return false;
        if (!allBelow(portal->blockedAreas, areas.size()) || !allBelow(portal->blockedPortals, portals.size()))
            return false;
    }
    return true;
}

bool ScenePvs::registrationValid(const PvsRegistration& record) const
{
    for (const PvsRegistration::Element& element : record.elements)
        if (!allBelow(element.areas, areas.size()))
            return false;
    return allBelow(record.hideIn, areas.size()) && allBelow(record.showIn, areas.size());
}

int32_t ScenePvs::write(DataStream& stream) const
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u32(uint32_t(areas.size()));
    for (const auto& area : areas) {
        writeName8(out, area->name);
        out.u32(uint32_t(area->boxes.size()));
        for (const auto& box : area->boxes)
            writeBox(out, *box);
        writeIndices(out, area->portals);
        writeReferences(out, area->excluded);
        writeReferences(out, area->hiddenInside);
    }
    out.u32(uint32_t(portals.size()));
    for (const auto& portal : portals) {
        writeName8(out, portal->name);
        writeBox(out, portal->box);
        for (const PvsPortal::Side& side : portal->sides) {
            out.i32(side.area);
            writeIndices(out, side.indices);
        }
        portal->door.write(out);
        writeVector(out, portal->point);
        writeIndices(out, portal->blockedAreas);
        writeIndices(out, portal->blockedPortals);
    }
    // Boxes bypass the writer, so the length is taken from the stream positions and not from the
    // writer's own result.
    return out.ok() ? stream.tell() - start : out.result();
}

// The source must be another object, as this one is emptied first. Each copy is given this object
// as its owner; a copied owner pointer would still lead to the template.
void ScenePvs::copyFrom(const ScenePvs& source)
{
    release();
    for (const auto& from : source.areas) {
        auto area = std::make_unique<PvsArea>(this);
        area->name = from->name;
        for (const auto& box : from->boxes)
            area->boxes.push_back(std::make_unique<IntersectionOBBox>(rebuiltBox(*box)));
        area->excluded = from->excluded;
        area->hiddenInside = from->hiddenInside;
        area->portals = from->portals;
        areas.push_back(std::move(area));
    }
    for (const auto& from : source.portals) {
        auto portal = std::make_unique<PvsPortal>(this);
        portal->name = from->name;
        portal->box = rebuiltBox(from->box);
        portal->door = from->door;
        portal->sides[0] = from->sides[0];
        portal->sides[1] = from->sides[1];
        portal->point = from->point;
        portal->blockedPortals = from->blockedPortals;
        portal->blockedAreas = from->blockedAreas;
        portals.push_back(std::move(portal));
    }
}

int32_t ScenePvs::writeState(DataStream& stream) const
{
    const int32_t block = write(stream);
    if (block < 0)
        return block;
    StreamWriter out(stream);
    out.u32(uint32_t(objects.size()));
    for (const auto& record : objects) {
        // An empty slot is written as a zero handle instead of being left out, so the slots after
        // it keep their indices.
        if (!record) {
            out.u32(0);
            continue;
        }
        out.u32(record->handle).u32(uint32_t(record->elements.size()));
        for (const PvsRegistration::Element& element : record->elements) {
            writeIndices(out, element.areas);
            out.u8(element.visible ? 1 : 0);
        }
        writeIndices(out, record->hideIn);
        writeIndices(out, record->showIn);
    }
    // This writer counts only its own bytes, so the length of the block is added.
    return out.ok() ? block + out.result() : out.result();
}

int32_t ScenePvs::readState(DataStream& stream)
{
    release();
    const int32_t start = stream.tell();
    if (read(stream) < 0)
        return -1;
    StreamReader in(stream);
    const uint32_t slots = in.count(4);
    for (uint32_t i = 0; i < slots && in.ok(); ++i) {
        // A slot is a zero word when empty; otherwise the word is the record's handle.
        const uint32_t handle = in.u32();
        // Empty slots are restored as null to keep positions: stored words 7, 0, 9 put handle 9 at
        // index 2, where door references and members expect it.
        if (handle == 0) {
            objects.push_back(nullptr);
            continue;
        }
        auto record = std::make_unique<PvsRegistration>();
        record->handle = handle;
        // An element takes at least 5 bytes: the count of its area list and the visible flag.
        record->elements.resize(in.count(5));
        for (PvsRegistration::Element& element : record->elements) {
            readIndices(in, element.areas);
            element.visible = in.u8() != 0;
        }
        readIndices(in, record->hideIn);
        readIndices(in, record->showIn);
        // The areas are already loaded here, so the record can be checked against them. A bad
        // record ends the loop through the reader's state and makes the result -1.
        if (!registrationValid(*record))
            in.fail();
        objects.push_back(std::move(record));
    }
    return in.ok() ? stream.tell() - start : -1;
}

void ScenePvs::release()
{
    areas.clear();
    portals.clear();
    objects.clear();
}

} // namespace qm
