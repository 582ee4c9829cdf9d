#pragma once

struct lua_State;

namespace qm {

class ScriptHost;

// The script class "Controller" over a model's movement controller; `host` traces the
// calling script when a speed is refused (may be null).
void registerControllerScriptClass(lua_State* state, const ScriptHost* host);

} // namespace qm
