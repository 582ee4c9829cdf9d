#pragma once

struct lua_State;

namespace qm {

// Registers the script class "Blender" over BlenderHeader. Scripts never construct one:
// engine objects hand out references to the envelopes they own. luabind must be open.
void registerBlender(lua_State* state);

} // namespace qm
