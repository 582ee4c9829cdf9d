#pragma once

#include "objects/IdList.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace qm {

class DataStream;
class GameObject;
class LoadingSession;
class ObjectLoadCreators;

// The table of game objects by id. The most recently freed slot is reused first;
// a forced id places the next object constructed in that slot (save-game loading).
// Main thread only.
class ObjectRepository {
public:
    // Ids are 24-bit in handles.
    static constexpr uint32_t kMaxSlots = 0x00ffffffu;

    ObjectRepository() = default;
    ~ObjectRepository();
    ObjectRepository(const ObjectRepository&) = delete;
    ObjectRepository& operator=(const ObjectRepository&) = delete;

    // The repository objects register in. Without one set, a process-wide one.
    static ObjectRepository& current();
    static void setCurrent(ObjectRepository* repository);

    // The new id, or 0 when the forced id is out of range.
    int32_t acquireId(GameObject& object);
    void releaseId(GameObject& object);

    // The object of an id in 1..slot count, else null.
    GameObject* find(int32_t id) const { return slot(id); }
    // The slot of an id in 1..slot count, else the always-null slot.
    GameObject* const& slot(int32_t id) const;

    void setForcedId(int32_t id) { forcedId_ = id; }
    int32_t forcedId() const { return forcedId_; }
    int32_t slotCount() const { return int32_t(objects_.size()); }
    const IdList& freeIndices() const { return free_; }

    // The object section of a save game: bytes transferred, or negative.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream, ObjectLoadCreators& creators, LoadingSession& session);

    // Destroy registered objects, holding soundLock (taken by 1 ms spins), each kind after the
    // kinds made inside it: members before their physics scene and scene. releaseMembers
    // leaves the scenes; releaseAll destroys every object and empties the table.
    void releaseMembers(std::recursive_mutex& soundLock);
    void releaseAll(std::recursive_mutex& soundLock);

private:
    int32_t writeObject(DataStream& stream, GameObject& object) const;
    int32_t readObject(DataStream& stream, ObjectLoadCreators& creators);
    bool readTable(DataStream& stream, uint32_t& slotCount);
    bool canPlace(int32_t id) const;
    void pushFree(int32_t index);
    // The objects of the first `passes` release passes.
    void destroyRegistered(std::recursive_mutex& soundLock, int32_t passes);
    void resize(size_t count);

    GameObject* nullSlot_ = nullptr;
    std::vector<GameObject*> objects_;
    IdList free_;
    std::vector<bool> isFree_; // per slot: on the free stack
    int32_t forcedId_ = 0;
};

} // namespace qm
