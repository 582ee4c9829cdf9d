#pragma once

struct lua_State;

namespace qm {

// Registers the script class "Light": classof, hide and show. luabind must be open.
void registerLightScriptClass(lua_State* state);

} // namespace qm
