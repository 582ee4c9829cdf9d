#include "game/QuestLogic.h"

namespace qm {

void QuestLogic::runStack() {}

int32_t QuestLogic::writeState(DataStream&)
{
    return 0;
}

int32_t QuestLogic::readState(DataStream&)
{
    return 0;
}

void QuestLogic::clearState() {}

void QuestLogic::releaseStacks() {}

} // namespace qm
