#pragma once

#include "script/ScriptObjectTable.h"

namespace qm {

// Base of every class whose objects scripts may hold. The object gets its slot
// on the first handle; moving the object moves the slot with it (vectors of
// nodes reallocate); copies are new objects; destruction retires the slot.
// See ScriptRef.h for objects released while a script call runs.
template <class T>
class ScriptReferable {
public:
    // Null once the handle was released: an unlinked object is never handed out again.
    ScriptHandle scriptHandle() const
    {
        if (slot_ == kReleased)
            return {};
        if (slot_ == 0)
            slot_ = ScriptObjectTable::acquire(const_cast<ScriptReferable*>(this));
        return {slot_, ScriptObjectTable::generation(slot_)};
    }
    // Refuses every handle made so far and any later one, before the object itself goes.
    void releaseScriptHandle()
    {
        if (slot_ != 0 && slot_ != kReleased)
            ScriptObjectTable::retire(slot_);
        slot_ = kReleased;
    }
    // The object a table entry holds (the entry stores this base's address).
    static T* fromEntry(void* entry) { return static_cast<T*>(static_cast<ScriptReferable*>(entry)); }

protected:
    ScriptReferable() = default;
    ScriptReferable(const ScriptReferable&) {}
    ScriptReferable(ScriptReferable&& other) noexcept : slot_(other.slot_)
    {
        other.slot_ = 0;
        if (slot_ != 0 && slot_ != kReleased)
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
            if (slot_ != 0 && slot_ != kReleased)
                ScriptObjectTable::move(slot_, this);
        }
        return *this;
    }
    ~ScriptReferable() { releaseScriptHandle(); }

private:
    static constexpr uint32_t kReleased = UINT32_MAX;
    mutable uint32_t slot_ = 0;
};

} // namespace qm
