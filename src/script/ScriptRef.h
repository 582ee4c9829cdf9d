#pragma once

// The lifetime rule for engine objects that scripts hold: a script never holds a
// pointer, only a ScriptRef (slot and generation). Classes whose objects scripts
// may hold derive from ScriptReferable; when the object goes its slot is retired,
// and every later call through the handle is refused (ScriptBinding.h).
#include "script/ScriptObjectTable.h"
#include "script/ScriptReferable.h"

namespace qm {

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
