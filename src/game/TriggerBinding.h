#pragma once

struct lua_State;

namespace qm {

class SceneTriggers;

// The script class "Trigger" and the global "trigger".
void registerTriggerClass(lua_State* state, SceneTriggers& triggers);

} // namespace qm
