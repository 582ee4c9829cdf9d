/*
 * Builds the animation databases from one resource context, initialises the bone maps and rules,
 * and releases the loaded data.
 */
#include "animation/AnimationManagers.h"

#include "animation/AnimationDataManager.h"
#include "animation/AnimCtrlRulesManager.h"
#include "animation/AnimationFileList.h"
#include "model/AnimationTrackerMapManager.h"
#include "model/MorphDataManager.h"
#include "model/TrackerSettings.h"
#include "animation/MorphFileList.h"

namespace qm {

AnimationManagers::AnimationManagers(ResourceContext& context)
    : animations_(std::make_unique<AnimationDataManager>(context)),
      files_(std::make_unique<AnimationFileList>(context.database)),
      morphs_(std::make_unique<MorphDataManager>(context.database, context)),
      morphFiles_(std::make_unique<MorphFileList>(context.database)),
      rules_(std::make_unique<AnimCtrlRulesManager>(context.database, context)),
      maps_(std::make_unique<AnimationTrackerMapManager>(context.database, context))
{
}

// Defaulted here, where the database types are complete, as unique_ptr needs that to delete them.
AnimationManagers::~AnimationManagers() = default;

bool AnimationManagers::readTrackerSettings(IniFile* config)
{
    // If the maps fail, the rules are not initialised and the settings are not read.
    if (!maps_->initialize() || !rules_->initialize())
        return false;
    // Without the qualifier, the member of the same name would hide the free function.
    if (config)
        qm::readTrackerSettings(*config);
    initialized_ = true;
    return true;
}

void AnimationManagers::release()
{
    animations_->deallocateAll();
    animations_->releaseAll();
    morphs_->release();
    rules_->release();
    maps_->release();
    initialized_ = false;
}

} // namespace qm
