#include "animation/AnimationInstance.h"

#include "animation/KzAnimData.h"

namespace qm {

bool AnimationInstance::sample(int32_t bone, BoneTransform& out, float normaliser, uint32_t boneFlags)
{
    weight *= normaliser;
    if (bone < 0 || size_t(bone) >= remap_.size() || remap_[size_t(bone)] < 0)
        return false;
    const KzAnimData* anim = data();
    if (!anim || size_t(remap_[size_t(bone)]) >= anim->tracks.size())
        return false;
    const size_t track = size_t(remap_[size_t(bone)]);
    const BoneTransform current = sampleAt(track, frameA, frameB, fraction);
    if (!(boneFlags & BONE_MOVEMENT)) {
        out = current;
        return true;
    }
    out = BoneTransform::zero();
    extractRootMotion(track, current);
    return true;
}

// Fraction 0 or 1 reads one frame; anything between interpolates the two.
BoneTransform AnimationInstance::sampleAt(size_t track, int32_t a, int32_t b, double t)
{
    const KzAnimData& anim = *animation_->entry().data();
    if (t == 0.0)
        return anim.sample(track, a);
    if (t == 1.0)
        return anim.sample(track, b);
    return blendBones(anim.sample(track, a), anim.sample(track, b), float(t));
}

// The movement bone's motion since its last sample goes to the accumulated delta; a pass
// over the end adds the way to the end and restarts from the other end.
void AnimationInstance::extractRootMotion(size_t track, const BoneTransform& current)
{
    RootMotionState& m = rootMotion;
    if (m.previousSet() && !m.havePrevious) {
        m.previous = sampleAt(track, m.previousFrameA, m.previousFrameB, m.previousFraction);
        m.havePrevious = true;
    }
    if (!m.previousSet()) {
        m.reset();
        return;
    }
    const bool forward = direction > 0.0f;
    const bool wrapped = forward ? frameA < m.previousFrameA : m.previousFrameA < frameA;
    const int32_t frameCount = lastFrame + 1;
    if (wrapped) {
        const BoneTransform end = sampleAt(track, forward ? frameCount : 0, 0, 0.0);
        addWeighted(m.delta, boneDelta(end, m.previous), weight);
        m.previous = sampleAt(track, forward ? 0 : frameCount, 0, 0.0);
    }
    addWeighted(m.delta, boneDelta(current, m.previous), weight);
    m.previousFrameA = frameA;
    m.previousFrameB = frameB;
    m.previousFraction = fraction;
    m.previous = current;
    m.weight = weight;
}

} // namespace qm
