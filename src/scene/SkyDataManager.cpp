#include "scene/SkyDataManager.h"

namespace qm {

bool SkyDataManager::initialize()
{
    initialized_ = true;
    return true;
}

void SkyDataManager::release()
{
    initialized_ = false;
}

} // namespace qm
