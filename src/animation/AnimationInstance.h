#pragma once

#include "core/math/BoneTransform.h"
#include "animation/RootMotionState.h"
#include "core/fade/BlenderHeader.h"
#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class AnimationDataManager;
class AnimationOwner;
class DataStream;
class KzAnimData;

// A play position inside [0, 1]; NaN becomes 0.
double clampPosition(double p);

// One animation playing on one model: its position, speed, fade envelope, the map from
// skeleton bones to tracks, the events inside their frames and the movement bone's motion.
// Main thread only.
class AnimationInstance final : public ResourceUser {
public:
    enum Flag : uint32_t {
        LOOP = 1u << 0,
        RANDOM_POSITION = 1u << 1,
        RANDOM_DIRECTION = 1u << 2,
        BACK_DIRECTION = 1u << 3,
        STOPPED = 1u << 4,
        UPDATED = 1u << 5,
        CHANGED = 1u << 8, // cleared whenever the start or the speed changes
        PUSHED = 1u << 9,
        INITIALISED = 1u << 10,
        RESTORED = 1u << 11,
        HAS_EVENTS = 1u << 20,
        FAILED = 1u << 22,
    };
    // Bone flags given to sample.
    static constexpr uint32_t BONE_MOVEMENT = 1u << 1;
    static constexpr int32_t kEventBits = 64;
    static constexpr uint32_t kChannelCount = 5;

    AnimationInstance(ResourceRecord<KzAnimData>& animation, AnimationOwner& owner, uint32_t flags);
    ~AnimationInstance() override;
    AnimationInstance(const AnimationInstance&) = delete;
    AnimationInstance& operator=(const AnimationInstance&) = delete;

    static std::unique_ptr<AnimationInstance> create(ResourceRecord<KzAnimData>& animation, AnimationOwner& owner,
                                                     uint32_t flags);

    bool initialise();
    bool remap();
    bool push();
    bool pop();
    // Pops when pushed, removes the particles, clears the initialised flag.
    void release();
    void resetDirection(uint32_t flags, bool keepPosition);
    // Not playing: back to its start, envelope and motion cleared.
    void reset();
    // Once per fixed sub-step with the game clock's step.
    bool update(double step, bool noEvents);
    // The bone's local transform scaled by the blend weight; false when the animation
    // does not drive this bone.
    bool sample(int32_t bone, BoneTransform& out, float normaliser, uint32_t boneFlags);

    // The save-game record; load gives a null instance for an empty slot.
    int32_t save(DataStream& stream) const;
    static int32_t load(DataStream& stream, AnimationOwner& owner, AnimationDataManager& animations,
                        std::unique_ptr<AnimationInstance>& out);

    const char* resourceUserName() const override { return name_.c_str(); }
    const std::string& name() const { return name_; }
    uint32_t flags() const { return flags_ | (resourcePushed() ? PUSHED : 0u); }
    void setFlags(uint32_t flags) { flags_ |= flags & ~uint32_t(PUSHED); }
    void clearFlags(uint32_t flags) { flags_ &= ~flags; }
    uint32_t channel() const { return channel_; }
    // Channels beyond 4 are taken as 4.
    void setChannel(uint32_t channel) { channel_ = channel < kChannelCount ? channel : kChannelCount - 1; }
    void setStart(double position);
    void setSpeed(float speed);

    BlenderHeader envelope;
    float weight = 0.0f;
    double previousPosition = 0.0;
    double position = 0.0;
    float direction = 1.0f;
    float speed = 1.0f;
    int32_t lastFrame = 0;
    double inverseLastFrame = 0.0;
    int32_t frameA = -1;
    int32_t frameB = -1;
    double fraction = 0.0;
    uint64_t eventMask = 0;
    RootMotionState rootMotion;

private:
    KzAnimData* data();
    void runEvents();
    void advance(double step);
    void placeFrames();
    BoneTransform sampleAt(size_t track, int32_t a, int32_t b, double t);
    void extractRootMotion(size_t track, const BoneTransform& current);
    void messageOf(const char* what) const;
    int32_t readState(DataStream& stream);

    ResourceRecord<KzAnimData>* animation_;
    AnimationOwner& owner_;
    std::string name_;
    uint32_t flags_ = 0;
    uint32_t channel_ = 0;
    std::vector<int32_t> remap_;
};

} // namespace qm
