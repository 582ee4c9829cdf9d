/*
 * Runs the body and face layers as one unit and blends their poses into the model's skeleton.
 * update advances the layers step by step and sums up the outcome in two flags, and updateSkeleton
 * reads ACTIVE to decide whether the bones need a new blend. Root motion is handed through the
 * blending of each bone and stays in rootMotion until takeRootMotion empties it. save and load
 * walk the same fields in the same order, so a change to one needs the same change in the other.
 */
#include "animation/AnimationController.h"

#include "animation/AnimationOwner.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <type_traits>

namespace qm {

AnimationController::AnimationController(AnimationOwner& owner, AnimationDataManager& animations) : owner_(owner)
{
    lookTarget.trackerFlags = 2;
    for (std::unique_ptr<AnimationLayer>& layer : layers_)
        layer = std::make_unique<AnimationLayer>(owner, animations);
}

void AnimationController::release()
{
    for (const std::unique_ptr<AnimationLayer>& layer : layers_)
        layer->release();
}

// The layer call stands left of &&, so the second layer is still pushed when the first one fails.
bool AnimationController::push()
{
    bool ok = true;
    for (const std::unique_ptr<AnimationLayer>& layer : layers_)
        ok = layer->push() && ok;
    return ok;
}

bool AnimationController::pop()
{
    bool ok = true;
    for (const std::unique_ptr<AnimationLayer>& layer : layers_)
        ok = layer->pop() && ok;
    return ok;
}

void AnimationController::update(double step, bool noEvents)
{
    // The flag dates from the last update, from load or from setFlags. A layer that has just
    // received its first instance therefore waits until HAS_INSTANCES is set or the owner keeps
    // active.
    if (!(flags_ & HAS_INSTANCES) && !owner_.keepActive())
        return;
    // Only these two bits are rebuilt from the layers; bits set through setFlags survive.
    flags_ &= ~uint32_t(HAS_INSTANCES | ACTIVE);
    for (const std::unique_ptr<AnimationLayer>& layer : layers_) {
        if (layer->update(step, noEvents))
            flags_ |= ACTIVE;
        if (!layer->instances.empty())
            flags_ |= HAS_INSTANCES;
    }
}

bool AnimationController::updateSkeleton()
{
    if (!(flags_ & ACTIVE) && !owner_.keepActive())
        return false;
    AnimatedSkeleton& skeleton = owner_.skeleton();
    // Leaves before anything is reset, so movementUpdated_ keeps its last value while the skeleton
    // waits.
    if (skeleton.needsSynchronising())
        return false;
    flags_ &= ~uint32_t(SKELETON_TOUCHED);
    movementUpdated_ = 0;
    owner_.beginBoneTracking();
    static_assert(std::is_same_v<decltype(AnimatedSkeleton::BoneInputs::weights), AnimationLayer::ChannelWeights>);
    // A negative bone number ends the walk.
    for (int32_t i = 0, bone = skeleton.orderedBone(0); bone >= 0; bone = skeleton.orderedBone(++i)) {
        const AnimatedSkeleton::BoneInputs in = skeleton.boneInputs(bone);
        uint32_t boneFlags = in.root ? AnimationLayer::BONE_ROOT : 0u;
        if (in.movement) {
            boneFlags |= AnimationLayer::BONE_MOVEMENT;
            movementUpdated_ = 1;
        }
        const AnimationLayer::ChannelWeights& weights = in.weights;
        BoneTransform& current = *in.current;
        const BoneTransform& bind = *in.bind;
        // Without a body animation the bone falls back to its bind pose, so the face layer blends
        // over that and not over the pose of an earlier frame.
        if (!layers_[BODY]->blendBone(weights, current, rootMotion, bind, bone, boneFlags))
            current = bind;
        // The result is ignored on purpose of the layering: a bone the face does not drive must
        // not be put back to its bind pose.
        layers_[FACE]->blendBone(weights, current, rootMotion, bind, bone, boneFlags);
        owner_.trackBone(bone);
        skeleton.finishBone(bone);
    }
    return true;
}

bool AnimationController::isAnimating() const
{
    for (const std::unique_ptr<AnimationLayer>& layer : layers_) {
        for (const std::unique_ptr<AnimationInstance>& i : layer->instances) {
            const uint32_t f = i->flags();
            // An instance exactly at position 0 does not count, even when its envelope is audible.
            if ((f & AnimationInstance::INITIALISED) && !(f & AnimationInstance::STOPPED) && i->envelope.active &&
                i->envelope.value != 0.0f && i->position != 0.0)
                return true;
        }
    }
    return false;
}

BoneTransform AnimationController::takeRootMotion()
{
    const BoneTransform taken = rootMotion;
    rootMotion = BoneTransform::zero();
    return taken;
}

int32_t AnimationController::save(DataStream& stream) const
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    // The byte and its three zeros fill four bytes, which load takes back with u8 and skip(3).
    out.u32(flags_).u8(movementUpdated_).zeros(3);
    writeBoneTransform(out, rootMotion);
    out.u32(skeletonFlags);
    if (!out.ok() || lookTarget.write(stream) < 0)
        return -1;
    for (const std::unique_ptr<AnimationLayer>& layer : layers_) {
        if (layer->save(stream) < 0)
            return -1;
    }
    return stream.tell() - start;
}

int32_t AnimationController::load(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    flags_ = in.u32();
    movementUpdated_ = in.u8();
    in.skip(3);
    readBoneTransform(in, rootMotion);
    // The bit is set whatever was saved, so a loaded model always starts with its skeleton marked
    // as unsynchronised.
    skeletonFlags = in.u32() | SKELETON_UNSYNCHRONISED;
    if (in.failed() || lookTarget.read(stream) < 0)
        return -1;
    for (const std::unique_ptr<AnimationLayer>& layer : layers_) {
        // An earlier layer may already be filled when a later one fails, so both are emptied
        // before the error is returned.
        if (layer->load(stream) < 0)
            return release(), -1;
    }
    return stream.tell() - start;
}

} // namespace qm
