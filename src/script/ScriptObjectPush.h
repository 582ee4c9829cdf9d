#pragma once

// Only for .cpp files that already use the binding library.
#include "script/ScriptRef.h"
#include "script/ScriptObjectRef.h"

#include <luabind/object.hpp>

namespace qm {

// The object goes to the script as a handle of its registered class (ScriptRef<T>).
template <class T>
void pushScriptObject(lua_State* state, void* object)
{
    luabind::object(state, ScriptRefOf<T>(static_cast<T*>(object))).push(state);
}

template <class T>
ScriptObjectRef makeScriptObjectRef(T* object, const char* className, const char* name)
{
    return ScriptObjectRef{className, name, object, &pushScriptObject<T>};
}

} // namespace qm
