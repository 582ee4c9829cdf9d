#pragma once

struct lua_State;

namespace qm {

class AppPaths;
class ScriptVariable;

// The script class "Variable"; "dump" writes below the path table's dump folders.
void registerVariableClass(lua_State* state, AppPaths* paths);
// Makes a tree's root the script global of that name ("globals", "locales").
void registerVariableRoot(lua_State* state, const char* name, ScriptVariable& root);

} // namespace qm
