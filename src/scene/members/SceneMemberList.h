#pragma once

#include "scene/UpdateSchedule.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

class DataStream;
class GameObject;
enum class UpdatePhase : uint8_t;

// One member list of a scene: the objects by handle and the update schedules of the list.
// Removing moves the last handle into the freed place.
class SceneMemberList {
public:
    // kinds: a bit per game-object kind the list may hold; a handle that names an object
    // of another kind (a broken save) reads as a missing object.
    explicit SceneMemberList(uint32_t kinds) : kinds_(kinds) {}

    size_t size() const { return handles_.size(); }
    bool empty() const { return handles_.empty(); }
    uint32_t handle(size_t index) const { return handles_[index]; }
    // The object at index, null for a handle whose object is gone.
    GameObject* at(size_t index) const;
    // For a walk of the members' update `phase` at `index`, which updates the members linked
    // or not as `linked` says: asks for the first lines of the member eight places on, and
    // for what the members four and two places on will read when that walk updates them.
    void prefetchAhead(size_t index, UpdatePhase phase, bool linked) const;
    // Linear search by exact name from *position (0 when null); *position becomes the
    // index found, or -1.
    GameObject* find(const char* name, int32_t* position = nullptr) const;
    int32_t indexOf(const GameObject* object) const;
    void append(const GameObject& object);
    bool remove(const GameObject* object);
    void removeAt(size_t index);
    void clear() { handles_.clear(); }
    // The objects of the list, missing ones skipped; a copy, so that callers may delete.
    std::vector<GameObject*> objects() const;
    // Empties the list, then releases and deletes each object it named, looked up again
    // one by one so that a handle listed twice is deleted once.
    void releaseAll();

    UpdateScheduleList& schedules() { return schedules_; }
    uint32_t bitsFor(size_t index, bool updateAll) const { return scheduleBits(schedules_, index, updateAll); }

    // A u32 count, then the handles; reading checks the count against the bytes left.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

private:
    uint32_t kinds_;
    std::vector<uint32_t> handles_;
    UpdateScheduleList schedules_;
};

} // namespace qm
