#include "game/DialogDataManager.h"

namespace qm {

bool DialogDataManager::initialize()
{
    initialized_ = true;
    return true;
}

void DialogDataManager::release()
{
    initialized_ = false;
}

} // namespace qm
