/*
 * Lets animation code run without a real model: one object is both the owner and the skeleton it
 * hands out, so what is animated lands in its own bone array. Bone numbers index fixed arrays of
 * three, so callers must pass 0 to 2.
 */
#pragma once

#include "animation/AnimationOwner.h"

#include <array>
#include <string>

namespace qm::fuzz {

// A model of three bones (hips, jaw, root carrying movement) that ignores events and particles.
class StandInAnimationOwner final : public AnimationOwner, public AnimatedSkeleton {
public:
    const char* objectName() const override { return "fuzz"; }
    const char* modelResourceName() const override { return "fuzz_model"; }
    AnimatedSkeleton& skeleton() override { return *this; }
    void runAnimationEvent(const char*, const AnimationEvent&, bool) override {}
    void startAnimationParticle(const ParticleLink&) override {}
    void removeAnimationParticle(const ParticleLink&) override {}

    int32_t boneCount() const override { return 3; }
    std::string_view boneName(int32_t b) const override { return kNames[size_t(b)]; }
    bool needsSynchronising() const override { return false; }
    // Reverses the numbering so that the parentless root comes first: 0 gives bone 2, 1 gives 1, 2
    // gives 0, and 3 gives -1.
    int32_t orderedBone(int32_t i) const override { return i < 3 ? 2 - i : -1; }
    BoneTransform& currentTransform(int32_t b) override { return current_[size_t(b)]; }
    const BoneTransform& bindTransform(int32_t b) const override { return bind_[size_t(b)]; }
    // Channel 0 moves all three bones; channel 3 moves the jaw (bone 1) alone.
    float channelWeight(int32_t b, uint32_t c) const override { return c == 0 || (b == 1 && c == 3) ? 1.0f : 0.0f; }
    bool hasParent(int32_t b) const override { return b != 2; }
    bool carriesMovement(int32_t b) const override { return b == 2; }
    void finishBone(int32_t) override {}

private:
    static constexpr std::array<const char*, 3> kNames = {"hips", "jaw", "root"};
    std::array<BoneTransform, 3> current_{};
    std::array<BoneTransform, 3> bind_{};
};

} // namespace qm::fuzz
