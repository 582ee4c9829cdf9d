#pragma once

struct lua_State;

namespace qm {

class AnimationFileList;

// Registers the script class "Animations" (classof, count, name) and its global object
// "animations" over the packaged animation files.
void registerAnimationsScriptClass(lua_State* state, AnimationFileList& files);

} // namespace qm
