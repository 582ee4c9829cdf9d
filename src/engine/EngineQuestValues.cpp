#include "engine/EngineScreenActions.h"

#include "engine/EngineCore.h"
#include "game/QuestLogic.h"

namespace qm {

// The quest values are not kept yet: every object's action reads as a new value's (-1).
int32_t EngineScreenActions::objectAction(const std::string&)
{
    return -1;
}

} // namespace qm
