#pragma once

// The lifetime rule for engine objects that scripts hold: a script never holds a
// pointer, only a ScriptRef (slot and generation). Classes whose objects scripts
// may hold derive from ScriptReferable; when the object goes its slot is retired,
// and every later call through the handle is refused (ScriptBinding.h).
//
// Any call into Lua may release any object (a handler deletes a sound, loads a game,
// releases its scene). So, for an object released while a script call runs:
// - it is unlinked at once: its owner drops it from every lookup and retires its
//   handle (releaseScriptHandle), so scripts are refused from then on;
// - its memory stays until no call on it runs: either the running call holds a
//   shared reference (timers), or the owner hands it to ScriptReleaseQueue, which
//   the frame step drains;
// - engine code that calls into Lua and then touches itself or its container takes
//   a ScriptRef of both first and re-resolves them after the call; a container
//   walked while handlers run walks handles, not pointers, and re-resolves each.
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

namespace detail {
template <class T>
struct ScriptRefType {
    using type = ScriptRef<T>;
};
template <class T>
    requires requires { typename T::ScriptRefType; }
struct ScriptRefType<T> {
    using type = typename T::ScriptRefType;
};
} // namespace detail

// The handle type scripts hold of a T: ScriptRef<T>, unless T names its own (which has
// the same get() and handle()).
template <class T>
using ScriptRefOf = typename detail::ScriptRefType<T>::type;

} // namespace qm
