#pragma once

#include "animation/AnimationController.h"
#include "animation/AnimationOwner.h"
#include "model/ModelAnimation.h"

namespace qm {

class AnimationDataManager;
class AnimationFileList;
class AnimationSequence;
class Model;

// The animation controller a model owns: the controller drives the model's skeleton, and
// the model is the owner its instances report to.
class ModelAnimator final : public ModelAnimation, public AnimationOwner {
public:
    // files lists what "animation_count" and "animation_name" answer; null lists none.
    ModelAnimator(Model& model, AnimationDataManager& animations, const AnimationFileList* files);
    ~ModelAnimator() override;

    bool push() override { return controller_.push(); }
    bool pop() override { return controller_.pop(); }
    void release() override { controller_.release(); }
    void update(double step, bool noEvents) override;
    bool updateSkeleton() override { return controller_.updateSkeleton(); }
    bool isAnimating() const override { return controller_.isAnimating(); }
    bool wantsUpdate() const override;
    bool rootMotionPending() const override;
    BoneTransform takeRootMotion() override { return controller_.takeRootMotion(); }
    Play playSequence(std::string_view text, Layer layer, bool idle) override;
    double layerTime(Layer layer) const override;
    double channelPosition() const override;
    float channelDirection() const override;
    float channelSpeed() const override;
    int32_t animationCount() const override;
    std::string animationName(int32_t index) const override;
    int32_t save(DataStream& stream) const override { return controller_.save(stream); }
    int32_t load(DataStream& stream) override { return controller_.load(stream); }

    const char* objectName() const override;
    const char* modelResourceName() const override;
    AnimatedSkeleton& skeleton() override;
    bool modelPushed() const override;
    bool keepActive() const override;
    void runAnimationEvent(const char* animation, const AnimationEvent& event, bool enter) override;
    void beginBoneTracking() override;
    void trackBone(int32_t bone) override;
    void startAnimationParticle(const ParticleLink& link) override;
    void removeAnimationParticle(const ParticleLink& link) override;

    AnimationController& controller() { return controller_; }
    AnimationDataManager& animations() { return animations_; }
    // A compiled sequence on the layer with the channel; the controller updates next.
    bool playCompiled(const AnimationSequence& sequence, Layer layer, uint32_t channel, bool returnToBackground,
                      bool replaying, bool reuseSame);

private:
    Model& model_;
    AnimationDataManager& animations_;
    const AnimationFileList* files_;
    AnimationController controller_;
    // Game time stepped since the last skeleton update, and in all (the idle motion's clock).
    double trackingStep_ = 0.0;
    double trackingClock_ = 0.0;
};

} // namespace qm
