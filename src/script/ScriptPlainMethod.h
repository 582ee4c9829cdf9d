#pragma once

// Methods a script calls once per quest step or as often, as plain Lua C functions beside
// the bound ones (ScriptBinding.h): the binding library matches every overload and converts
// the handle on each call, which costs more than the work of a method that answers one field.
#include "script/ScriptHandle.h"
#include "script/ScriptReferable.h"

struct lua_State;

namespace qm {

// The work of a plain method on the resolved table entry: pushes its results and answers
// their count.
using ScriptPlainWork = int (*)(lua_State* state, void* entry);

// The work F (int F(lua_State*, T&)) of a plain method of T.
template <class T, int (*F)(lua_State*, T&)>
int scriptPlainWork(lua_State* state, void* entry)
{
    return F(state, *ScriptReferable<T>::fromEntry(entry));
}

// Gives the script object at `index` its own method `name`: called on that object alone, it
// resolves `handle` and runs `work`. Every other call (another object, more arguments, a
// released object) goes to the class's bound method of that name, so scripts see the same
// answers, messages and errors. The class must have that method bound already.
void setPlainMethod(lua_State* state, int index, const char* name, ScriptPlainWork work, ScriptHandle handle);

} // namespace qm
