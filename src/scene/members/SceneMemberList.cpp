/*
 * Holds a scene's members as handles rather than pointers, so a deleted object shows up as a
 * missing entry. at turns a handle into an object and applies the kind filter, and find, objects
 * and releaseAll build on it. indexOf, write and read work on the handles themselves. Removal
 * changes the order, so an index is good only until the next removal.
 */
#include "scene/members/SceneMemberList.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/util/Prefetch.h"
#include "objects/GameObject.h"
#include "objects/ObjectHandle.h"
#include "script/ScriptReleaseQueue.h"

#include <cstring>

namespace qm {

GameObject* SceneMemberList::at(size_t index) const
{
    GameObject* object = index < handles_.size() ? resolveObjectHandle(handles_[index]) : nullptr;
    // The shift comes before the &, so this tests the bit of the object's kind. With kinds_ 6
    // (binary 110), kinds 1 and 2 pass, while kind 3 gives 6 >> 3 = 0 and reads as missing.
    return object && (kinds_ >> uint32_t(object->kind()) & 1u) ? object : nullptr;
}

// At index 10 this asks for members 18, 14 and 12. Places past the end give null and are skipped.
void SceneMemberList::prefetchAhead(size_t index, UpdatePhase phase, bool linked) const
{
    // The first lines hold an object's class, kind, link and the fields each update tests
    // first; what they point to is asked for once they are at hand. The walk of the linked
    // members, which few members are, first asks only for the class and the link.
    constexpr size_t kFirstLinesAhead = 8;
    constexpr size_t kFirstBytes = 6 * kCacheLine;
    constexpr size_t kLinkBytes = 2 * kCacheLine;
    const auto ahead = [this, index](size_t places) {
        return index + places < handles_.size() ? objectSlotFromHandle(handles_[index + places]) : nullptr;
    };
    if (const GameObject* object = ahead(kFirstLinesAhead))
        prefetchBytes(object, linked ? kLinkBytes : kFirstBytes);
    // A member this walk passes by needs nothing more.
    const auto updated = [linked](const GameObject* object) {
        // Reads the member's link, which lies in the lines already asked for when the walk was
        // four or more places back.
        return object && (object->link().target() != 0) == linked;
    };
    if (const GameObject* object = ahead(4); updated(object)) {
        if (linked)
            prefetchBytes(object, kFirstBytes);
        object->prefetchUpdate(phase, 0);
    }
    if (const GameObject* object = ahead(2); updated(object))
        object->prefetchUpdate(phase, 1);
}

void SceneMemberList::releaseAll()
{
    // The loop runs over a copy, so changes made to this list while objects are released do not
    // disturb it. The copy carries the same kind filter.
    SceneMemberList doomed = *this;
    handles_.clear();
    for (size_t i = 0; i < doomed.size(); ++i)
        if (GameObject* object = doomed.at(i)) {
            object->release();
            ScriptReleaseQueue::releaseObject(object);
        }
}

// To go on after a match, pass the found position plus one. With names A, B, A, a search for A
// from 0 gives 0, from 1 gives 2 and from 3 gives null and -1. A null name finds nothing.
GameObject* SceneMemberList::find(const char* name, int32_t* position) const
{
    size_t start = position && *position > 0 ? size_t(*position) : 0;
    for (size_t i = start; name && i < handles_.size(); ++i) {
        GameObject* object = at(i);
        if (object && std::strcmp(object->displayName(), name) == 0) {
            if (position)
                *position = int32_t(i);
            return object;
        }
    }
    if (position)
        *position = -1;
    return nullptr;
}

int32_t SceneMemberList::indexOf(const GameObject* object) const
{
    if (!object)
        return -1;
    // Compares ids taken from the handles without looking the objects up, so the kind filter plays
    // no part.
    for (size_t i = 0; i < handles_.size(); ++i)
        if (objectHandleId(handles_[i]) == object->id())
            return int32_t(i);
    return -1;
}

void SceneMemberList::append(const GameObject& object)
{
    handles_.push_back(makeObjectHandle(&object));
}

bool SceneMemberList::remove(const GameObject* object)
{
    const int32_t index = indexOf(object);
    if (index < 0)
        return false;
    removeAt(size_t(index));
    return true;
}

void SceneMemberList::removeAt(size_t index)
{
    if (index >= handles_.size())
        return;
    // Removing index 1 from a, b, c, d leaves a, d, c. A forward walk must therefore visit the
    // same index again after a removal.
    handles_[index] = handles_.back();
    handles_.pop_back();
}

std::vector<GameObject*> SceneMemberList::objects() const
{
    std::vector<GameObject*> out;
    for (size_t i = 0; i < handles_.size(); ++i)
        if (GameObject* object = at(i))
            out.push_back(object);
    return out;
}

int32_t SceneMemberList::write(DataStream& stream) const
{
    StreamWriter writer(stream);
    writer.u32(uint32_t(handles_.size()));
    // Handles of missing objects are written too, so the members keep their positions.
    for (uint32_t handle : handles_)
        writer.u32(handle);
    return writer.result();
}

// The objects are not looked up here; at does that on use. Three handles give a result of 16
// bytes, 4 for the count and 12 for the handles.
int32_t SceneMemberList::read(DataStream& stream)
{
    handles_.clear();
    StreamReader reader(stream);
    const uint32_t count = reader.count(4);
    if (!reader.ok())
        return -1;
    handles_.resize(count);
    for (uint32_t& handle : handles_)
        handle = reader.u32();
    return reader.ok() ? int32_t(4 + 4 * count) : -1;
}

} // namespace qm
