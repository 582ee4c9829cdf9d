#pragma once

#include "animation/AnimationEvent.h"
#include "animation/AnimationOwner.h"
#include "model/ModelParts.h"

#include <array>
#include <string>
#include <vector>

namespace qm::test {

// Bones in a plain list, parents first; each remembers whether it was finished.
struct TestSkeleton : AnimatedSkeleton {
    struct Bone {
        std::string name;
        BoneTransform current;
        BoneTransform bind;
        // One weight for each of five channels; by default a bone follows channel 0 alone.
        std::array<float, 5> weights{1, 0, 0, 0, 0};
        bool parent = true;
        bool movement = false;
        // A count and not a flag, so that finishing a bone twice shows up.
        int finished = 0;
    };
    std::vector<Bone> bones;
    bool unsynchronised = false;

    void add(const std::string& name, std::array<float, 5> weights = {1, 0, 0, 0, 0})
    {
        // The values follow the order of Bone's fields, so a field added there needs its place
        // here too. Growing the list can move the bones, which invalidates references from
        // currentTransform().
        bones.push_back({name, {}, {}, weights, true, false, 0});
    }
    int32_t boneCount() const override { return int32_t(bones.size()); }
    std::string_view boneName(int32_t b) const override { return bones[size_t(b)].name; }
    bool needsSynchronising() const override { return unsynchronised; }
    // List order already puts parents first, so the index maps to itself; -1 marks the end.
    int32_t orderedBone(int32_t i) const override { return i < boneCount() ? i : -1; }
    BoneTransform& currentTransform(int32_t b) override { return bones[size_t(b)].current; }
    const BoneTransform& bindTransform(int32_t b) const override { return bones[size_t(b)].bind; }
    float channelWeight(int32_t b, uint32_t c) const override { return bones[size_t(b)].weights[c]; }
    bool hasParent(int32_t b) const override { return bones[size_t(b)].parent; }
    bool carriesMovement(int32_t b) const override { return bones[size_t(b)].movement; }
    void finishBone(int32_t b) override { ++bones[size_t(b)].finished; }
};

// A model named "chest" of the resource "chest_model" that notes events and particles.
struct TestOwner : AnimationOwner {
    TestSkeleton bones;
    std::vector<std::string> journal;
    bool pushed = false;

    const char* objectName() const override { return "chest"; }
    const char* modelResourceName() const override { return "chest_model"; }
    AnimatedSkeleton& skeleton() override { return bones; }
    bool modelPushed() const override { return pushed; }
    void runAnimationEvent(const char* animation, const AnimationEvent& event, bool enter) override
    {
        journal.push_back(std::string(enter ? "enter " : "leave ") + animation + " " + event.text);
    }
    void startAnimationParticle(const ParticleLink& link) override { journal.push_back("start " + link.name); }
    void removeAnimationParticle(const ParticleLink& link) override { journal.push_back("remove " + link.name); }
};

} // namespace qm::test
