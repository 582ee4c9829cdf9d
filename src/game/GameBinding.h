#pragma once

struct lua_State;

namespace qm {

class SaveGame;

// Registers the script class "Game" and sets the global "game" on the session.
void registerGameClass(lua_State* state, SaveGame& session);

} // namespace qm
