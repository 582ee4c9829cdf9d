#include "game/SceneActionDataManager.h"

namespace qm {

bool SceneActionDataManager::initialize()
{
    initialized_ = true;
    return true;
}

void SceneActionDataManager::release()
{
    initialized_ = false;
}

} // namespace qm
