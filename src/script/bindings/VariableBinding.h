#pragma once

struct lua_State;

namespace qm {

class ScriptVariable;

// The script class "Variable".
void registerVariableClass(lua_State* state);
// Makes a tree's root the script global of that name ("globals", "locales").
void registerVariableRoot(lua_State* state, const char* name, ScriptVariable& root);

} // namespace qm
