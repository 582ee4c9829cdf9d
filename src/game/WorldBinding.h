#pragma once

struct lua_State;

namespace qm {

class ScriptWorld;

// Registers the script class "World" with its light and weather constants and sets the
// global "world".
void registerWorldClass(lua_State* state, ScriptWorld& world);

} // namespace qm
