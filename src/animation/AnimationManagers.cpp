#include "animation/AnimationManagers.h"

namespace qm {

bool AnimationManagers::readTrackerSettings()
{
    initialized_ = true;
    return true;
}

void AnimationManagers::release()
{
    initialized_ = false;
}

} // namespace qm
