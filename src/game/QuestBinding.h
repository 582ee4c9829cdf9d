#pragma once

struct lua_State;

namespace qm {

class QuestLogic;

// The script class "Quest" and the global "quest", the engine's one interpreter. What each
// quest call runs (arg1..3, object, run) is plain on "quest" (ScriptPlainMethod.h) unless
// `plainMethods` is false.
void registerQuestScript(lua_State* state, QuestLogic& quests, bool plainMethods = true);

} // namespace qm
