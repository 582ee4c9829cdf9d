#pragma once

struct lua_State;

namespace qm {

class ScriptHost;

// Makes msg, log, sendEvent and call global functions of the state.
void registerHostFunctions(lua_State* state, ScriptHost& host);

} // namespace qm
