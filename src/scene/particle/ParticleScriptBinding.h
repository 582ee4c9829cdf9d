#pragma once

struct lua_State;

namespace qm {

// Registers the script class "Particle". luabind must be open.
void registerParticleScriptClass(lua_State* state);

} // namespace qm
