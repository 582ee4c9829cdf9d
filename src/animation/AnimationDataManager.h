#pragma once

#include "animation/KzAnimData.h"
#include "resources/manager/KzResourceManager.h"

namespace qm {

// The skeletal animations, shared by name; reports stage 4 while releasing unreferenced
// data and stage 10 while allocating referenced data.
class AnimationDataManager final : public KzResourceManager<KzAnimData, 4, 10> {
public:
    explicit AnimationDataManager(ResourceContext& context)
        : KzResourceManager<KzAnimData, 4, 10>(resourceKind(RK_ANIMATION), context)
    {
    }
};

} // namespace qm
