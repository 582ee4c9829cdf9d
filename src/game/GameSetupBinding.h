#pragma once

struct lua_State;

namespace qm {

class GameSetup;

// Registers the script class "GameSetup" and sets the global "setup" on the options.
void registerGameSetupClass(lua_State* state, GameSetup& setup);

} // namespace qm
