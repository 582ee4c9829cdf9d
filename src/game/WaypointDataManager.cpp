#include "game/WaypointDataManager.h"

namespace qm {

bool WaypointDataManager::initialize()
{
    initialized_ = true;
    return true;
}

void WaypointDataManager::release()
{
    initialized_ = false;
}

} // namespace qm
