#pragma once

struct lua_State;

namespace qm {

class ScriptSoundManager;

// Registers "SoundManager" (with its channel constants) and "Sound", then sets the global
// "soundManager". luabind must be open.
void registerSoundScriptClasses(lua_State* state, ScriptSoundManager& manager);

} // namespace qm
