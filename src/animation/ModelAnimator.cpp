/*
 * Connects a model to its animation controller: calls from the model pass down to the controller's
 * layers, and the controller's requests to its owner come back to the model. Each update adds its
 * step to two tracking clocks. Bone tracking must begin before single bones are turned, since
 * beginning it spends the gathered step on choosing the target they use.
 */
#include "animation/ModelAnimator.h"

#include "animation/AnimationDataManager.h"
#include "animation/AnimationFileList.h"
#include "animation/AnimationEvent.h"
#include "animation/AnimationSequence.h"
#include "animation/BoneTracking.h"
#include "animation/LookTargetChoice.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"

namespace qm {

namespace {

// The controller's flag bits the render entry updates a model for.
constexpr uint32_t kUpdateBits = (1u << 1) | (1u << 3) | (1u << 6);
constexpr uint32_t kBodyChannel = 0;
constexpr uint32_t kFaceChannel = 3;

// Compares exactly with zero, so the smallest movement counts.
bool anyMotion(const BoneTransform& t)
{
    for (float v : t.components())
        if (v != 0.0f)
            return true;
    return false;
}

} // namespace

// model_ is declared before controller_, so it is already bound when the controller receives this
// object as its owner.
ModelAnimator::ModelAnimator(Model& model, AnimationDataManager& animations, const AnimationFileList* files)
    : model_(model), animations_(animations), files_(files), controller_(*this, animations)
{
}

ModelAnimator::~ModelAnimator() = default;

void ModelAnimator::update(double step, bool noEvents)
{
    // Several updates may fall between two skeleton updates; steps of 0.02 and 0.03 reach the look
    // timers as one 0.05.
    trackingStep_ += step;
    trackingClock_ += step;
    controller_.update(step, noEvents);
}

void ModelAnimator::beginBoneTracking()
{
    if (!model_.skeleton().trackerRecords.empty())
        chooseLookTarget(model_, controller_.lookTarget, trackingStep_);
    // Cleared even without trackers, so time does not pile up for a later choice.
    trackingStep_ = 0.0;
}

void ModelAnimator::trackBone(int32_t bone)
{
    // The caller must pass a valid bone index. The qm:: reaches the free function, which the
    // member of the same name hides.
    if (model_.skeleton().bones()[size_t(bone)].flags & AnimationBone::kTracked)
        qm::trackBone(model_, controller_.lookTarget, bone, trackingClock_);
}

bool ModelAnimator::wantsUpdate() const
{
    return (controller_.flags() & kUpdateBits) != 0;
}

bool ModelAnimator::rootMotionPending() const
{
    // Only looks at the motion; taking it is left to takeRootMotion.
    return anyMotion(controller_.rootMotion);
}

ModelAnimation::Play ModelAnimator::playSequence(std::string_view text, Layer layer, bool idle)
{
    AnimationSequence sequence;
    // A text that fails to compile returns before the controller is touched.
    if (!sequence.compile(text, animationLookup(animations_)))
        return Play::CompileFailed;
    const uint32_t channel = layer == FACE ? kFaceChannel : kBodyChannel;
    // idle takes the place that returnToBackground has in playCompiled; replaying is fixed to true
    // and reuseSame to false.
    const bool played = controller_.layer(layer == FACE ? AnimationController::FACE : AnimationController::BODY)
                            .playSequence(sequence, channel, idle, true, false);
    // The next update runs even though nothing played before.
    controller_.setFlags(AnimationController::HAS_INSTANCES);
    return played ? Play::Played : Play::AppendFailed;
}

bool ModelAnimator::playCompiled(const AnimationSequence& sequence, Layer layer, uint32_t channel,
                                 bool returnToBackground, bool replaying, bool reuseSame)
{
    const bool played = controller_.layer(layer == FACE ? AnimationController::FACE : AnimationController::BODY)
                            .playSequence(sequence, channel, returnToBackground, replaying, reuseSame);
    controller_.setFlags(AnimationController::HAS_INSTANCES);
    return played;
}

double ModelAnimator::layerTime(Layer layer) const
{
    return controller_.layer(layer == FACE ? AnimationController::FACE : AnimationController::BODY).time;
}

double ModelAnimator::channelPosition() const
{
    // Reports channel 0, the one playSequence uses for BODY, so a sequence playCompiled put on
    // another channel does not show here.
    return controller_.layer(AnimationController::BODY).channelPosition(kBodyChannel);
}

float ModelAnimator::channelDirection() const
{
    return controller_.layer(AnimationController::BODY).channelDirection(kBodyChannel);
}

float ModelAnimator::channelSpeed() const
{
    return controller_.layer(AnimationController::BODY).channelSpeed(kBodyChannel);
}

int32_t ModelAnimator::animationCount() const
{
    return files_ ? files_->count() : 0;
}

// Callers count from 0: index 0 asks the list for entry 1, and an index outside the range gives an
// empty string.
std::string ModelAnimator::animationName(int32_t index) const
{
    // The file list counts from 1.
    return files_ && index >= 0 && index < animationCount() ? files_->name(index + 1) : std::string();
}

const char* ModelAnimator::objectName() const
{
    return model_.displayName();
}

const char* ModelAnimator::modelResourceName() const
{
    return model_.resource().name();
}

AnimatedSkeleton& ModelAnimator::skeleton()
{
    return model_.skeleton();
}

bool ModelAnimator::modelPushed() const
{
    return (model_.flags() & Model::kPushed) != 0;
}

bool ModelAnimator::keepActive() const
{
    return (model_.flags() & Model::kKeepActive) != 0;
}

void ModelAnimator::runAnimationEvent(const char* animation, const AnimationEvent& event, bool enter)
{
    // The fourth argument is the reverse of enter: true when the event is being left.
    model_.onAnimationEvent(animation, event.text.c_str(), model_.currentStep(), !enter, true);
}

// Particles of animations come with the model's particles.
void ModelAnimator::startAnimationParticle(const ParticleLink&) {}
void ModelAnimator::removeAnimationParticle(const ParticleLink&) {}

} // namespace qm
