#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

struct AnimationEvent;
struct ParticleLink;

// The bones an animation drives, as the model's skeleton keeps them: indices 0..count-1.
class AnimationSkeletonView {
public:
    virtual ~AnimationSkeletonView() = default;
    virtual int32_t boneCount() const = 0;
    virtual std::string_view boneName(int32_t bone) const = 0;
    // Bones were inserted or removed and the order is not rebuilt yet.
    virtual bool needsSynchronising() const = 0;
};

// What an animation instance uses of the model that plays it.
class AnimationOwner {
public:
    virtual ~AnimationOwner() = default;
    virtual const char* objectName() const = 0;
    virtual const char* modelResourceName() const = 0;
    virtual const AnimationSkeletonView& skeleton() const = 0;
    // An event of the animation whose frame play has passed: entering or leaving.
    virtual void runAnimationEvent(const char* animation, const AnimationEvent& event, bool enter) = 0;
    virtual void startAnimationParticle(const ParticleLink& link) = 0;
    virtual void removeAnimationParticle(const ParticleLink& link) = 0;
};

} // namespace qm
