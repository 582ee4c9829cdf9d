#pragma once

// The lifetime rule for engine objects that scripts hold: a script never holds a
// pointer, only a ScriptRef (slot and generation). Classes whose objects scripts
// may hold derive from ScriptReferable; when the object goes its slot is retired,
// and every later call through the handle is refused (ScriptBinding.h).
//
// Any call into Lua may release any object (a handler deletes a sound, releases its
// scene). So nothing is destroyed while an engine walk or a script call is on the stack:
// - a release unlinks at once: the owner drops the object from every lookup, gives back
//   its id and retires its handles and those of its parts, such as an image's frames
//   (GameObject::retire, releaseScriptHandle), so it stops drawing, sounding and colliding
//   and scripts are refused from then on;
// - its memory goes to ScriptReleaseQueue (ScriptReleaseQueue::releaseObject for engine
//   objects; libraries below this one, such as physics, use ObjectRelease, which the engine
//   points here), which the frame step drains at its start, the one safe point; a scene
//   dismantled by a load or game over goes the same way;
// - every call from the engine into Lua goes through ScriptHost::protectedCall, which
//   counts it while it runs (what it releases waits for the safe point); the frame's
//   walks are marked as well (EngineWalkScope);
// - a game load, restore or game over asks the host whether it may run: only the script
//   of a queued call dispatched at the frame's safe point or of a start-up function may,
//   and the records `call` runs from it; with any other script call or engine function
//   between the script asking and that call it is refused, since it would dismantle what
//   the engine code there still uses;
// - engine code that calls into Lua and then touches itself or its container takes
//   a ScriptRef of both first and re-resolves them after the call; a container
//   walked while handlers run walks handles or indices, not iterators, and
//   re-resolves each.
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
