#include "game/SaveGame.h"

namespace qm {

void SaveGame::updateProgress(int32_t, float)
{
}

std::recursive_mutex& SaveGame::loaderLock()
{
    return loaderLock_;
}

} // namespace qm
