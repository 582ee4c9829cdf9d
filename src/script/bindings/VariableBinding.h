#pragma once

#include <functional>

struct lua_State;

namespace qm {

class AppPaths;
class ScriptVariable;

// The script class "Variable"; "dump" writes below the path table's dump folders.
void registerVariableClass(lua_State* state, AppPaths* paths);
// What "image_Create" of a node does: the user interface builds its still frames from the
// node's table. Without one the method logs and answers false.
using VariableFrameBuilder = std::function<bool(ScriptVariable& node)>;
void setVariableFrameBuilder(VariableFrameBuilder builder);
// Makes a tree's root the script global of that name ("globals", "locales").
void registerVariableRoot(lua_State* state, const char* name, ScriptVariable& root);

} // namespace qm
