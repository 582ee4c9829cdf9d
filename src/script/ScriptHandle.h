#pragma once

#include <cstdint>

namespace qm {

// Lifetime rule for engine objects that scripts hold: a script never holds a
// pointer, only a ScriptRef (slot and generation). The engine retires the slot
// when the object goes, so a later call on it is refused (see ScriptBinding.h).

// A slot and the generation it had when the handle was made; slot 0 names nothing.
struct ScriptHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
};

// The table of live script-visible objects (main thread only).
namespace ScriptObjectTable {
// A new slot for the object.
uint32_t acquire(void* object);
// The object moved to a new address.
void move(uint32_t slot, void* object);
// The object is gone: every handle made for it stops resolving.
void retire(uint32_t slot);
uint32_t generation(uint32_t slot);
// The object the handle names, or null when it was released.
void* resolve(ScriptHandle handle);
// Slots in use, for tests.
uint32_t liveCount();
} // namespace ScriptObjectTable

// Base of every class whose objects scripts may hold. The object gets its slot
// on the first handle; moving the object moves the slot with it (vectors of
// nodes reallocate); copies are new objects; destruction retires the slot.
template <class T>
class ScriptReferable {
public:
    ScriptHandle scriptHandle() const
    {
        if (slot_ == 0)
            slot_ = ScriptObjectTable::acquire(const_cast<ScriptReferable*>(this));
        return {slot_, ScriptObjectTable::generation(slot_)};
    }
    // Refuses every handle made so far, before the object itself goes.
    void releaseScriptHandle()
    {
        if (slot_ != 0)
            ScriptObjectTable::retire(slot_);
        slot_ = 0;
    }
    // The object a table entry holds (the entry stores this base's address).
    static T* fromEntry(void* entry) { return static_cast<T*>(static_cast<ScriptReferable*>(entry)); }

protected:
    ScriptReferable() = default;
    ScriptReferable(const ScriptReferable&) {}
    ScriptReferable(ScriptReferable&& other) noexcept : slot_(other.slot_)
    {
        other.slot_ = 0;
        if (slot_ != 0)
            ScriptObjectTable::move(slot_, this);
    }
    ScriptReferable& operator=(const ScriptReferable&) { return *this; }
    // The identity goes with the content: this object's old handles stop resolving.
    ScriptReferable& operator=(ScriptReferable&& other) noexcept
    {
        if (this != &other) {
            releaseScriptHandle();
            slot_ = other.slot_;
            other.slot_ = 0;
            if (slot_ != 0)
                ScriptObjectTable::move(slot_, this);
        }
        return *this;
    }
    ~ScriptReferable() { releaseScriptHandle(); }

private:
    mutable uint32_t slot_ = 0;
};

// What a script holds: the handle of one T. get() is null once the object is gone.
template <class T>
class ScriptRef {
public:
    ScriptRef() = default;
    explicit ScriptRef(const T* object) : handle_(object ? object->scriptHandle() : ScriptHandle{}) {}

    T* get() const
    {
        void* entry = ScriptObjectTable::resolve(handle_);
        return entry ? ScriptReferable<T>::fromEntry(entry) : nullptr;
    }
    ScriptHandle handle() const { return handle_; }

private:
    ScriptHandle handle_;
};

} // namespace qm
