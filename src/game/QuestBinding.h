#pragma once

struct lua_State;

namespace qm {

class QuestLogic;

// The script class "Quest" and the global "quest", the engine's one interpreter.
void registerQuestScript(lua_State* state, QuestLogic& quests);

} // namespace qm
