/*
 * Advances, blends and stores a stack of fading animation instances. Each sub-step runs down the
 * remaining time, the background envelope and the instances, then drops the oldest ones whose
 * envelopes have ended. Blending turns envelope values into one weight per instance for a bone and
 * adds the weighted differences to the bone's current transform. Saving and loading walk the same
 * fields in the same order, so a change to one needs the matching change in the other.
 */
#include "animation/AnimationLayer.h"

#include "animation/AnimationOwner.h"
#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>

namespace qm {
namespace {

BoneTransform plus(const BoneTransform& a, const BoneTransform& b)
{
    BoneTransform sum = a;
    addWeighted(sum, b, 1.0f);
    return sum;
}

} // namespace

// When the envelope runs out in this step, the background sequence starts before the loop below,
// so instances it adds are advanced by this same step.
bool AnimationLayer::update(double step, bool noEvents)
{
    time = std::max(0.0, time - step);
    if (envelope.active) {
        envelope.update(step);
        if (!envelope.active)
            playSequence(background, uint32_t(backgroundChannel), true, true, false);
    }
    if (instances.empty())
        return false;
    bool any = false;
    // The update call stands left of the ||, so an earlier true cannot short-circuit it and skip
    // an instance.
    for (const std::unique_ptr<AnimationInstance>& instance : instances)
        any = instance->update(step, noEvents) || any;
    dropFinished();
    return any;
}

// Instances older than the oldest one still playing are done.
void AnimationLayer::dropFinished()
{
    // With envelopes ended, playing, ended, only the first instance goes; the last stays until
    // those before it have ended. If none plays, the search gives the end and the whole stack is
    // cleared.
    const auto playing = std::find_if(instances.begin(), instances.end(),
        [](const std::unique_ptr<AnimationInstance>& i) { return i->envelope.active; });
    for (auto i = instances.begin(); i != playing; ++i)
        (*i)->release();
    instances.erase(instances.begin(), playing);
}

bool AnimationLayer::blendBone(const ChannelWeights& weights, BoneTransform& current, BoneTransform& rootMotion,
                               const BoneTransform& bind, int32_t bone, uint32_t boneFlags)
{
    float sum = 0.0f;
    // The weight is kept on the instance because the second loop needs it again, once the sum is
    // known.
    for (const std::unique_ptr<AnimationInstance>& instance : instances) {
        const float envelopeValue = instance->envelope.active ? instance->envelope.value : 0.0f;
        instance->weight = envelopeValue * weights[instance->channel()];
        sum += instance->weight;
    }
    // This exit leaves current untouched, while the one at the bottom resets its scale even if no
    // sample contributed.
    if (sum == 0.0f)
        return false;
    BoneTransform acc = BoneTransform::zero();
    bool contributed = false;
    for (const std::unique_ptr<AnimationInstance>& instance : instances) {
        BoneTransform sample;
        if (!instance->envelope.active || !instance->sample(bone, sample, 1.0f / sum, boneFlags & BONE_MOVEMENT))
            continue;
        // The movement delta is added at factor 1, not at the instance's weight, then zeroed so
        // that it counts once.
        if (boneFlags & BONE_MOVEMENT) {
            addWeighted(rootMotion, instance->rootMotion.delta, 1.0f);
            instance->rootMotion.delta = BoneTransform::zero();
        }
        if (boneFlags & BONE_ROOT)
            sample = plus(sample, bind);
        // Each difference is taken against the same pose, as current changes only after the loop.
        addWeighted(acc, boneDelta(sample, current), instance->weight);
        contributed = true;
    }
    if (contributed) {
        // Adding quaternions by component leaves the length off 1; the normalisation below
        // restores it.
        current.rotation = {current.rotation.x + acc.rotation.x, current.rotation.y + acc.rotation.y,
            current.rotation.z + acc.rotation.z, current.rotation.w + acc.rotation.w};
        current.translation = current.translation + acc.translation;
    }
    current.scale = {1.0f, 1.0f, 1.0f};
    normalizeQuaternion(current.rotation);
    return contributed;
}

int32_t AnimationLayer::save(DataStream& stream) const
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    writeF64(out, time);
    if (!out.ok() || envelope.write(stream) < 0)
        return -1;
    out.u32(uint32_t(backgroundChannel));
    if (!out.ok() || background.save(stream) < 0)
        return -1;
    out.u32(uint32_t(instances.size()));
    for (const std::unique_ptr<AnimationInstance>& instance : instances) {
        if (!out.ok() || instance->save(stream) < 0)
            return -1;
    }
    return out.ok() ? stream.tell() - start : -1;
}

// Empty slots of the record are dropped.
int32_t AnimationLayer::load(DataStream& stream)
{
    release();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    time = readF64(in);
    if (in.failed() || envelope.read(stream) < 0)
        return -1;
    backgroundChannel = in.i32();
    if (in.failed() || background.load(stream) < 0)
        return -1;
    // An empty slot takes 2 bytes: the count cannot promise more records than that.
    const uint32_t count = in.count(2);
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        std::unique_ptr<AnimationInstance> instance;
        if (AnimationInstance::load(stream, owner_, animations_, instance) < 0)
            return release(), -1;
        if (instance)
            instances.push_back(std::move(instance));
    }
    // The channel may be -1 for no background; a value outside the range discards the instances
    // just loaded.
    if (in.failed() || backgroundChannel < -1 || backgroundChannel >= int32_t(AnimationInstance::kChannelCount))
        return release(), -1;
    return stream.tell() - start;
}

} // namespace qm
