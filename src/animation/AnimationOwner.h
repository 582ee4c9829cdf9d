#pragma once

#include "model/AnimatedSkeleton.h"

#include <cstdint>
#include <string_view>

namespace qm {

struct AnimationEvent;
struct ParticleLink;

// What animation playback uses of the model that plays it.
class AnimationOwner {
public:
    virtual ~AnimationOwner() = default;
    virtual const char* objectName() const = 0;
    virtual const char* modelResourceName() const = 0;
    virtual AnimatedSkeleton& skeleton() = 0;
    // The model is pushed: new instances initialise at once.
    virtual bool modelPushed() const { return false; }
    // The model animates even with nothing playing.
    virtual bool keepActive() const { return false; }
    // An event of the animation whose frame play has passed: entering or leaving.
    virtual void runAnimationEvent(const char* animation, const AnimationEvent& event, bool enter) = 0;
    // Head tracking inside the skeleton update: once before the bones, then for each bone
    // after its layers were blended.
    virtual void beginBoneTracking() {}
    virtual void trackBone(int32_t) {}
    virtual void startAnimationParticle(const ParticleLink& link) = 0;
    virtual void removeAnimationParticle(const ParticleLink& link) = 0;
};

} // namespace qm
