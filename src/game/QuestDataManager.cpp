#include "game/QuestDataManager.h"

namespace qm {

bool QuestDataManager::initialize()
{
    initialized_ = true;
    return true;
}

void QuestDataManager::release()
{
    initialized_ = false;
}

} // namespace qm
