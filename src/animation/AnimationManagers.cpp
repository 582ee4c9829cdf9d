#include "animation/AnimationManagers.h"

#include "animation/AnimationDataManager.h"
#include "animation/AnimationFileList.h"

namespace qm {

AnimationManagers::AnimationManagers(ResourceContext& context)
    : animations_(std::make_unique<AnimationDataManager>(context)),
      files_(std::make_unique<AnimationFileList>(context.database))
{
}

AnimationManagers::~AnimationManagers() = default;

bool AnimationManagers::readTrackerSettings()
{
    initialized_ = true;
    return true;
}

void AnimationManagers::release()
{
    animations_->deallocateAll();
    animations_->releaseAll();
    initialized_ = false;
}

} // namespace qm
