#include "engine/EngineScreenActions.h"

#include "engine/EngineCore.h"
#include "game/QuestLogic.h"

namespace qm {

// The object's value in the current quest's values, made (action -1) when missing.
int32_t EngineScreenActions::objectAction(const std::string& object)
{
    if (!engine_.questLogic)
        return -1;
    QuestLogic& quests = *engine_.questLogic;
    return QuestLogic::findValue(quests.findValues(quests.state.name), object).action;
}

} // namespace qm
