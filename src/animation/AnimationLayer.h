#pragma once

#include "animation/AnimationInstance.h"
#include "animation/AnimationSequence.h"
#include "core/fade/BlenderHeader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class AnimationDataManager;
class AnimationOwner;
class DataStream;

// Restarts a fading envelope's clock, unless it is playing: a playing envelope keeps its
// own clock, so fades begun at time 0 start at once and offsets count from now.
void restartEnvelopeClock(BlenderHeader& envelope);

// A stack of animation instances with fade envelopes, oldest first: the body (layer 0) or
// the face (layer 1) of one model. Starting a sequence fades the old instances out and
// the sequence's items in, one after another. Main thread only.
class AnimationLayer {
public:
    using ChannelWeights = std::array<float, AnimationInstance::kChannelCount>;
    static constexpr uint32_t BONE_ROOT = 1u << 0; // the bone has no parent
    static constexpr uint32_t BONE_MOVEMENT = AnimationInstance::BONE_MOVEMENT;

    AnimationLayer(AnimationOwner& owner, AnimationDataManager& animations) : owner_(owner), animations_(animations)
    {
    }
    ~AnimationLayer() { release(); }
    AnimationLayer(const AnimationLayer&) = delete;
    AnimationLayer& operator=(const AnimationLayer&) = delete;

    bool playSequence(const AnimationSequence& sequence, uint32_t channel, bool returnToBackground, bool replaying,
                      bool reuseSame);
    // Per fixed sub-step; true when an instance finished or moved.
    bool update(double step, bool noEvents);
    // Blends every instance's sample of the bone into its current transform; false when
    // no instance weighs on it.
    bool blendBone(const ChannelWeights& weights, BoneTransform& current, BoneTransform& rootMotion,
                   const BoneTransform& bind, int32_t bone, uint32_t boneFlags);
    bool push();
    bool pop();
    // Releases and deletes every instance and forgets the background sequence.
    void release();

    float channelSpeed(uint32_t channel) const;
    float channelDirection(uint32_t channel) const;
    double channelPosition(uint32_t channel) const;

    int32_t save(DataStream& stream) const;
    int32_t load(DataStream& stream);

    double time = 0.0; // what remains of the sequence, in seconds
    BlenderHeader envelope; // armed by a sequence that returns to the background
    int32_t backgroundChannel = -1;
    AnimationSequence background;
    std::vector<std::unique_ptr<AnimationInstance>> instances;

private:
    struct InstanceStart {
        const std::string& name;
        float speed;
        double start;
        uint32_t flags;
        uint32_t channel;
    };

    bool startItem(const AnimationSequenceItem& item, const AnimationSequenceItem* next, bool first,
                   uint32_t channel, bool returnToBackground, bool reuseSame);
    void fadeOutAll(double period);
    AnimationInstance* startInstance(const InstanceStart& start);
    void armBackground(float low, double end);
    void dropFinished();
    const AnimationInstance* firstOfChannel(uint32_t channel) const;

    AnimationOwner& owner_;
    AnimationDataManager& animations_;
};

} // namespace qm
