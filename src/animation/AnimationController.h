#pragma once

#include "animation/AnimationLayer.h"
#include "core/math/BoneTransform.h"
#include "animation/LookTargetState.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qm {

class AnimationDataManager;
class AnimationOwner;
class DataStream;

// A model's animation: the body layer (0) and the face layer (1) over the model's
// skeleton, and the movement its animations carry, gathered until the model takes it.
// Main thread only.
class AnimationController {
public:
    enum Flag : uint32_t {
        HAS_INSTANCES = 1u << 1,
        SKELETON_TOUCHED = 1u << 3,
        ACTIVE = 1u << 4, // a layer moved: the bones must be recomputed
    };
    enum Layer : size_t { BODY, FACE, LAYER_COUNT };
    static constexpr uint32_t SKELETON_UNSYNCHRONISED = 1u << 1;

    AnimationController(AnimationOwner& owner, AnimationDataManager& animations);
    ~AnimationController() { release(); }
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    void release();
    bool push();
    bool pop();
    // Per fixed sub-step; runs only while something plays or the model keeps active.
    void update(double step, bool noEvents);
    // Per frame: every bone in the skeleton's order gets the body blend, then the face
    // blend on top; false when nothing moved and the bones were left alone.
    bool updateSkeleton();
    bool isAnimating() const;
    // The motion gathered since the last call; the accumulator starts again from zero.
    BoneTransform takeRootMotion();

    AnimationLayer& layer(size_t i) { return *layers_[i]; }
    const AnimationLayer& layer(size_t i) const { return *layers_[i]; }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ |= flags; }
    bool movementUpdated() const { return movementUpdated_ != 0; }

    int32_t save(DataStream& stream) const;
    int32_t load(DataStream& stream);

    std::array<float, 8> morphWeights{};
    uint32_t skeletonFlags = 0;
    LookTargetState lookTarget;
    BoneTransform rootMotion = BoneTransform::zero();

private:
    AnimationOwner& owner_;
    uint32_t flags_ = 0;
    uint8_t movementUpdated_ = 0;
    std::array<std::unique_ptr<AnimationLayer>, LAYER_COUNT> layers_;
};

} // namespace qm
