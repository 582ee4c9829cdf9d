#pragma once

struct lua_State;

namespace qm {

class ScreenActionScript;

// Registers the script class "ScreenActions" and sets the global "actions".
void registerScreenActionsClass(lua_State* state, ScreenActionScript& actions);

} // namespace qm
