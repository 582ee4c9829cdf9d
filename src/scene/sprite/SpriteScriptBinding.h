#pragma once

struct lua_State;

namespace qm {

// Registers the script class "Sprite". luabind must be open.
void registerSpriteScriptClass(lua_State* state);

} // namespace qm
