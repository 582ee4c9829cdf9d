// Objects registered in the visibility block: membership of areas, doors and what a
// camera's walk makes visible.
#include "scene/pvs/ScenePvs.h"

#include "core/log/Log.h"
#include "core/volume/Intersection.h"
#include "objects/GameObject.h"
#include "objects/ObjectHandle.h"
#include "scene/CameraVisibility.h"
#include "objects/PvsMember.h"

#include <algorithm>
#include <utility>

namespace qm {

namespace {

bool registrable(const GameObject& object)
{
    return object.kind() == GO_PARTICLE || object.kind() == GO_MODEL;
}

// Hands on the false that Log::error() returns, so registerObject() can log and refuse in one
// statement.
bool refuseKind(const GameObject& object)
{
    return Log::error("Invalid object type for PVS: [%s(%s)]", gameObjectKindName(object.kind()),
                      object.displayName());
}

bool contains(const std::vector<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Removes by moving the last entry into the gap.
void removeUnordered(std::vector<int32_t>& list, int32_t value)
{
    // Only the first match is removed, which is enough for lists filled by updateObjectInArea(),
    // as it adds an area only when absent. Removing 5 from {5, 2, 7} leaves {7, 2}, so the order
    // of a list means nothing.
    const auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end())
        return;
    *found = list.back();
    list.pop_back();
}

// Before registration an object is known to the block by display name only. When two objects share
// a name, the one registered later takes over the references.
bool names(const PvsObjectReference& reference, const GameObject& object)
{
    return reference.name == object.displayName();
}

bool anyShared(const std::vector<int32_t>& a, const std::vector<int32_t>& b)
{
    return std::any_of(a.begin(), a.end(), [&](int32_t v) { return contains(b, v); });
}

} // namespace

bool ScenePvs::registerObject(GameObject& object)
{
    PvsMember* member = object.pvsMember();
    const int32_t known = member ? member->pvsIndex() : -1;
    // The member's index alone proves nothing. Its slot must be filled and the handle there must
    // lead back to this very object; otherwise the object is registered afresh.
    if (known >= 0 && size_t(known) < objects.size() && objects[size_t(known)] &&
        resolveObjectHandle(objects[size_t(known)]->handle) == &object)
        return Log::error("Can't register object [%s] in PVS: already exist", object.displayName());
    if (!registrable(object) || !member)
        return refuseKind(object);

    // The new index is the end of the array, even when earlier slots are empty, so an old index
    // never comes to mean another object.
    const int32_t index = int32_t(objects.size());
    member->setPvsIndex(index);
    auto record = std::make_unique<PvsRegistration>();
    record->handle = makeObjectHandle(&object);
    // A negative element count is treated as zero; such a record takes part in no area.
    record->elements.resize(size_t(std::max(0, member->pvsElementCount())));
    for (size_t k = 0; k < areas.size(); ++k) {
        const auto& hidden = areas[k]->hiddenInside;
        if (std::any_of(hidden.begin(), hidden.end(), [&](const PvsObjectReference& r) { return names(r, object); }))
            record->hideIn.push_back(int32_t(k));
    }
    objects.push_back(std::move(record));

    // The references get their index before the area tests below, because updateObjectInArea()
    // recognises an excluded object by index and not by name. With the order reversed, the object
    // would be placed in areas that exclude it.
    for (const auto& area : areas) {
        for (PvsObjectReference& r : area->excluded)
            if (names(r, object))
                r.index = index;
        for (PvsObjectReference& r : area->hiddenInside)
            if (names(r, object))
                r.index = index;
    }
    for (const auto& portal : portals)
        if (names(portal->door, object))
            portal->door.index = index;
    // The record must already be in its slot here, since the test finds it by index.
    for (size_t k = 0; k < areas.size(); ++k)
        updateObjectInArea(index, int32_t(k));
    return true;
}

void ScenePvs::unregisterObject(GameObject& object)
{
    PvsMember* member = object.pvsMember();
    if (!registrable(object) || !member) {
        refuseKind(object);
        return;
    }
    const int32_t index = member->pvsIndex();
    // The member forgets its index even when the slot turns out to be missing or empty, so it is
    // free to register again.
    member->setPvsIndex(-1);
    if (index < 0 || size_t(index) >= objects.size() || !objects[size_t(index)])
        return;
    for (const auto& area : areas) {
        for (PvsObjectReference& r : area->excluded)
            if (r.index == index)
                r.index = -1;
        const auto hidden = std::find_if(area->hiddenInside.begin(), area->hiddenInside.end(),
                                         [&](const PvsObjectReference& r) { return r.index == index; });
        if (hidden != area->hiddenInside.end())
            hidden->index = -1;
    }
    for (const auto& portal : portals)
        if (portal->door.index == index)
            portal->door.index = -1;
    // The slot is emptied, not erased: erasing it would shift the later records and break the
    // indices held by their members and by references.
    objects[size_t(index)].reset();
}

bool ScenePvs::updateObject(GameObject& object)
{
    const PvsMember* member = std::as_const(object).pvsMember();
    if (!member)
        return false;
    bool any = false;
    // The call stands before "|| any" on purpose. The other way round, the first hit would
    // short-circuit the rest and leave stale membership in the later areas.
    for (size_t k = 0; k < areas.size(); ++k)
        any = updateObjectInArea(member->pvsIndex(), int32_t(k)) || any;
    return any;
}

bool ScenePvs::updateObjectInArea(int32_t index, int32_t areaIndex)
{
    if (index < 0 || size_t(index) >= objects.size() || !objects[size_t(index)] || areaIndex < 0 ||
        size_t(areaIndex) >= areas.size())
        return false;
    const PvsArea& area = *areas[size_t(areaIndex)];
    // An excluded object keeps whatever membership it had.
    if (std::any_of(area.excluded.begin(), area.excluded.end(),
                    [&](const PvsObjectReference& r) { return r.index == index; }))
        return false;
    PvsRegistration& record = *objects[size_t(index)];
    // The record holds a handle, so an object that no longer exists resolves to null and is logged
    // instead of being used.
    GameObject* object = resolveObjectHandle(record.handle);
    const PvsMember* member = object ? std::as_const(*object).pvsMember() : nullptr;
    if (!object || !registrable(*object) || !member)
        return Log::error("Can't update PVS areas for object [%s(%s)]",
                          object ? gameObjectKindName(object->kind()) : "NULL", object ? object->displayName() : "");
    bool any = false;
    for (size_t i = 0; i < record.elements.size(); ++i) {
        std::vector<int32_t>& inAreas = record.elements[i].areas;
        const Intersection* bounds = member->pvsElementBounds(int32_t(i));
        // Each box that misses removes the area and the first that hits adds it back and ends the
        // search. If an element in area 3 now meets only the second of two boxes, the first drops
        // 3 and the second restores it. An element without bounds misses each box and loses the
        // area; an area without boxes changes nothing.
        for (const auto& box : area.boxes) {
            if (bounds && box->intersects(*bounds)) {
                if (!contains(inAreas, areaIndex))
                    inAreas.push_back(areaIndex);
                any = true;
                break;
            }
            removeUnordered(inAreas, areaIndex);
        }
    }
    return any;
}

bool ScenePvs::isPortalOpen(int32_t portal) const
{
    if (portal < 0 || size_t(portal) >= portals.size())
        return true;
    // Loading does not compare door indices with the slots, so the range is tested here. An index
    // of -1, or a slot emptied by unregisterObject(), leaves the portal without a door and so
    // open.
    const int32_t door = portals[size_t(portal)]->door.index;
    if (door < 0 || size_t(door) >= objects.size() || !objects[size_t(door)])
        return true;
    const GameObject* object = resolveObjectHandle(objects[size_t(door)]->handle);
    const PvsMember* member = object ? std::as_const(*object).pvsMember() : nullptr;
    if (!object || object->kind() != GO_MODEL || !member)
        return true;
    // Only movement counts, not the pose: a door model at rest closes the portal wherever it
    // stopped.
    return member->pvsAnimating();
}

void ScenePvs::applyCameraVisibility(PvsRegistration& record, const CameraVisibility& camera) const
{
    const std::vector<int32_t>& inside = camera.currentAreas();
    // Hiding is tested first and therefore wins: with the camera in area 2, a record listing 2 in
    // both hideIn and showIn is hidden.
    if (anyShared(record.hideIn, inside)) {
        for (PvsRegistration::Element& element : record.elements)
            element.visible = false;
        return;
    }
    if (anyShared(record.showIn, inside)) {
        for (PvsRegistration::Element& element : record.elements)
            element.visible = true;
        return;
    }
    for (PvsRegistration::Element& element : record.elements) {
        // An element outside all areas cannot be reached through portals, so it shows only while
        // the camera reports everything visible.
        if (element.areas.empty()) {
            element.visible = camera.allVisible();
            continue;
        }
        // One visible area is enough: an element in areas 1 and 4 shows when the camera sees
        // either.
        element.visible = std::any_of(element.areas.begin(), element.areas.end(),
                                      [&](int32_t area) { return camera.areaVisible(area); });
    }
}

bool ScenePvs::elementVisible(int32_t index, int32_t element) const
{
    if (index < 0 || size_t(index) >= objects.size() || !objects[size_t(index)])
        return false;
    const auto& elements = objects[size_t(index)]->elements;
    return element >= 0 && size_t(element) < elements.size() && elements[size_t(element)].visible;
}

} // namespace qm
