#include "model/AnimationSkeleton.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

// A bone table entry: the parent's table index and the offset record's index (-1: none).
MeshBone bone(const char* name, int32_t parent = -1, int32_t offset = -1)
{
    MeshBone b;
    b.name = name;
    b.paletteSlot = uint32_t(parent + 1) << 8 | uint32_t(offset + 1) << 16;
    b.bind = {0, 0, 0, 1, 0, 1, 0, 1, 1, 1};
    return b;
}

class AnimationSkeletonTest : public ::testing::Test {
protected:
    test::LogCapture log;
    AnimationSkeleton skeleton;
    std::vector<LipOffsetRecord> offsets = std::vector<LipOffsetRecord>(1);
};

TEST_F(AnimationSkeletonTest, ASharedBoneIsCountedAndGoesWithItsLastElement)
{
    const std::vector<MeshBone> head{bone("bip01"), bone("bip01 head", 0)};
    const std::vector<MeshBone> hat{bone("bip01 head")};
    skeleton.pushBones(head, offsets, true);
    skeleton.pushBones(hat, offsets, true);
    ASSERT_EQ(skeleton.bones().size(), 2u);
    const int32_t h = skeleton.find("bip01 head");
    EXPECT_EQ(skeleton.bones()[size_t(h)].references, 2);
    EXPECT_EQ(skeleton.bones()[size_t(h)].parentName, "bip01");
    EXPECT_EQ(skeleton.trackerRecords.size(), 1u);

    skeleton.popBones(hat);
    EXPECT_GE(skeleton.find("bip01 head"), 0);
    skeleton.popBones(head);
    EXPECT_TRUE(skeleton.bones().empty());
    EXPECT_TRUE(skeleton.trackerRecords.empty());
}

// Loading and releasing a model push and pop each element's whole table: every bone record
// the skeleton keeps is moved at most once, however many bones come or go and in whatever
// order the table lists them.
TEST_F(AnimationSkeletonTest, PushingOrPoppingATableMovesEachBoneAtMostOnce)
{
    constexpr int32_t kBones = 4096;
    std::vector<MeshBone> all, odd;
    for (int32_t i = 0; i < kBones; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "b%05d", int(i));
        all.push_back(bone(name));
        if (i % 2)
            odd.push_back(bone(name));
    }
    std::reverse(odd.begin(), odd.end());
    skeleton.pushBones(odd, offsets, true);
    EXPECT_LE(skeleton.boneMoves(), uint64_t(kBones));
    skeleton.pushBones(all, offsets, true);
    EXPECT_LE(skeleton.boneMoves(), uint64_t(kBones));
    ASSERT_EQ(skeleton.bones().size(), all.size());
    const uint64_t before = skeleton.boneMoves();
    skeleton.popBones(all);
    EXPECT_LE(skeleton.boneMoves() - before, uint64_t(kBones));
    ASSERT_EQ(skeleton.bones().size(), odd.size());
    for (size_t i = 0; i < odd.size(); ++i) {
        EXPECT_EQ(skeleton.bones()[i].name, odd[odd.size() - 1 - i].name);
        EXPECT_EQ(skeleton.bones()[i].references, 1);
    }
    skeleton.popBones(odd);
    EXPECT_TRUE(skeleton.bones().empty());
    EXPECT_LE(skeleton.boneMoves() - before, uint64_t(kBones));
}

// What a skeleton holds that a push or a pop may change, record slots included.
std::string stateOf(const AnimationSkeleton& s)
{
    std::string out = std::to_string(s.changeCount()) + (s.needsSync() ? " sync" : "") + "\n";
    for (const AnimationBone& b : s.bones())
        out += b.name + " stamp " + std::to_string(b.stamp) + " refs " + std::to_string(b.references) + " flags " +
               std::to_string(b.flags) + " parent " + b.parentName + " offset " +
               std::to_string(b.offsetRecord) + " tracker " + std::to_string(b.trackerRecord) + "\n";
    for (const LipOffsetRecord& r : s.offsetRecords())
        out += "offset record " + std::to_string(r[0].translation.x) + "\n";
    for (const BoneTrackerRecord& r : s.trackerRecords)
        out += "tracker " + std::to_string(r.kind) + " " + std::to_string(r.weight) + "\n";
    return out;
}

// A table pushed or popped at once leaves what inserting or removing its bones one at a time
// in table order leaves: random tables over shared, tracked and face bones with offset
// records, some names twice in a table, pushed and popped in random orders.
TEST_F(AnimationSkeletonTest, PushesAndPopsLeaveWhatOneBoneAtATimeLeaves)
{
    const char* const names[] = {"root", "arm", "jaw", "eyel", "eyer", "bip01 head", "bip01 spine",
                                 "bip01 spine2", "lipsl", "cheekr", "tail", "b1", "b2", "b3"};
    std::vector<LipOffsetRecord> records(3);
    for (size_t i = 0; i < records.size(); ++i)
        records[i][0].translation.x = float(i + 1);
    std::mt19937 random(78);
    const auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::vector<MeshBone>> tables(size_t(1 + pick(4)));
        for (std::vector<MeshBone>& t : tables) {
            const int32_t count = 1 + pick(10);
            for (int32_t i = 0; i < count; ++i)
                t.push_back(bone(names[pick(int32_t(std::size(names)))], pick(count + 1) - 1, pick(5) - 1));
        }
        AnimationSkeleton whole, single;
        for (const std::vector<MeshBone>& t : tables) {
            whole.pushBones(t, records, true);
            for (int32_t i = 0; i < int32_t(t.size()); ++i)
                single.insertBone(t, records, i);
            ASSERT_EQ(stateOf(whole), stateOf(single)) << "round " << round;
        }
        whole.synchronize();
        single.synchronize();
        for (int step = 0; step < 6; ++step) {
            const std::vector<MeshBone>& t = tables[size_t(pick(int32_t(tables.size())))];
            if (step % 3 == 2) {
                whole.pushBones(t, records, false);
                for (int32_t i = 0; i < int32_t(t.size()); ++i)
                    single.insertBone(t, records, i);
            } else {
                whole.popBones(t);
                for (int32_t i = 0; i < int32_t(t.size()); ++i)
                    single.removeBone(t, i);
            }
            ASSERT_EQ(stateOf(whole), stateOf(single)) << "round " << round << ", step " << step;
        }
    }
}

TEST_F(AnimationSkeletonTest, FaceBonesTakeChannelThreeAndChannelZeroOnlyWithAnOffsetRecord)
{
    struct Case {
        const char* name;
        int32_t offset;
        float channel0;
        float channel3;
    };
    for (const Case& c : {Case{"eyeL", -1, 0.0f, 1.0f}, Case{"EYEL", 0, 1.0f, 1.0f}, Case{"jaw", 0, 1.0f, 1.0f},
                          Case{"bip01 spine", -1, 1.0f, 0.0f}}) {
        AnimationSkeleton s;
        const int32_t at = s.insertBone({bone(c.name, -1, c.offset)}, offsets, 0);
        EXPECT_EQ(s.bones()[size_t(at)].channels[0], c.channel0) << c.name;
        EXPECT_EQ(s.bones()[size_t(at)].channels[3], c.channel3) << c.name;
        EXPECT_EQ(s.offsetRecords().size(), c.offset >= 0 ? 1u : 0u) << c.name;
    }
}

TEST_F(AnimationSkeletonTest, OrderingPlacesParentsFirstAndStopsAtACycle)
{
    // b's parent is c, c's parent is b: neither can be placed.
    std::vector<MeshBone> table{bone("root"), bone("arm", 0), bone("b", 3), bone("c", 2)};
    skeleton.pushBones(table, offsets, true);
    skeleton.synchronize();
    EXPECT_FALSE(skeleton.needsSync());
    ASSERT_EQ(skeleton.order().size(), 2u);
    EXPECT_EQ(skeleton.bones()[size_t(skeleton.order()[0])].name, "root");
    EXPECT_EQ(skeleton.bones()[size_t(skeleton.order()[1])].name, "arm");
    // The bind matrices chain: the arm sits one above the root, which sits one up.
    EXPECT_FLOAT_EQ(skeleton.bones()[size_t(skeleton.find("arm"))].matrix.translation.y, 2.0f);
}

// A bone keeps its matrix (and stamp) while its transform and its parent's matrix stay;
// a parent moved after the matrices were made still moves the child, as a full remake would.
TEST_F(AnimationSkeletonTest, AMatrixIsRemadeExactlyWhenItsTransformOrItsParentChanged)
{
    skeleton.pushBones({bone("root"), bone("arm", 0)}, offsets, true);
    skeleton.updateMatrices();
    const int32_t root = skeleton.find("root"), arm = skeleton.find("arm");
    const auto stamps = [&] { return std::pair(skeleton.bones()[size_t(root)].stamp, skeleton.bones()[size_t(arm)].stamp); };
    const auto first = stamps();
    const Pose armMatrix = skeleton.bones()[size_t(arm)].matrix;
    skeleton.updateMatrices();
    EXPECT_EQ(stamps(), first);
    EXPECT_EQ(skeleton.bones()[size_t(arm)].matrix, armMatrix);
    EXPECT_EQ(skeleton.bones()[size_t(arm)].previousStamp, skeleton.bones()[size_t(arm)].stamp);

    // Only the root's transform changes; the arm follows it.
    BoneTransform raised = skeleton.bones()[size_t(root)].current;
    raised.translation = {2.0f, 5.0f, 0.0f};
    skeleton.setLocalTransform(root, raised);
    skeleton.updateMatrices();
    EXPECT_NE(stamps().first, first.first);
    EXPECT_NE(stamps().second, first.second);
    Pose expected = AnimationSkeleton::transformMatrix(skeleton.bones()[size_t(arm)].current);
    multiplyPoses(expected, AnimationSkeleton::transformMatrix(raised));
    EXPECT_EQ(skeleton.bones()[size_t(arm)].matrix, expected);
    EXPECT_EQ(skeleton.bones()[size_t(arm)].previous, armMatrix);
    EXPECT_NE(skeleton.bones()[size_t(arm)].previousStamp, skeleton.bones()[size_t(arm)].stamp);

    // The child's own transform, written in place as the animation writes it.
    skeleton.currentTransform(arm).translation.x = 3.0f;
    skeleton.updateMatrices();
    expected = AnimationSkeleton::transformMatrix(skeleton.bones()[size_t(arm)].current);
    multiplyPoses(expected, skeleton.bones()[size_t(root)].matrix);
    EXPECT_EQ(skeleton.bones()[size_t(arm)].matrix, expected);
}

// Each bone's matrix made anew from the current transforms, parents first.
std::vector<Pose> plainMatrices(const AnimationSkeleton& s)
{
    std::vector<Pose> out(s.bones().size());
    for (int32_t i : s.order()) {
        const AnimationBone& b = s.bones()[size_t(i)];
        out[size_t(i)] = AnimationSkeleton::transformMatrix(b.current);
        if (b.parent >= 0)
            multiplyPoses(out[size_t(i)], out[size_t(b.parent)]);
    }
    return out;
}

// An update that changed nothing is not repeated; whatever writes a bone, its lip-sync
// weights or its bones after it, the next update makes the matrices a full remake makes.
TEST_F(AnimationSkeletonTest, EveryWriteAfterAStillUpdateIsSeenByTheNext)
{
    offsets[0][1] = {0, 0, 0, 1, 0, 3, 0, 1, 1, 1}; // viseme "Z": one higher
    const std::vector<std::pair<const char*, std::function<void(AnimationSkeleton&)>>> writes{
        {"bone", [](AnimationSkeleton& s) { s.bone(s.find("arm")).current.translation.x = 3.0f; }},
        {"current transform", [](AnimationSkeleton& s) { s.currentTransform(s.find("root")).translation.z = 2.0f; }},
        {"bone inputs", [](AnimationSkeleton& s) { s.boneInputs(s.find("arm")).current->translation.y = 4.0f; }},
        {"local transform",
         [](AnimationSkeleton& s) {
             BoneTransform t = s.bones()[size_t(s.find("root"))].current;
             t.translation.x = -1.0f;
             s.setLocalTransform(s.find("root"), t);
         }},
        {"lip-sync weights", [](AnimationSkeleton& s) { s.setMorphWeights({0.0f, 1.0f}); }},
        // New bones bind every matrix again; the moved root's transform is made once more.
        {"bones pushed", [this](AnimationSkeleton& s) { s.pushBones({bone("hand")}, offsets, true); }},
    };
    for (const auto& [name, write] : writes) {
        AnimationSkeleton s;
        s.pushBones({bone("root"), bone("arm", 0), bone("jaw", 1, 0)}, offsets, true);
        BoneTransform moved = bone("root").bind;
        moved.translation = {1.0f, 0.0f, 0.0f};
        s.setLocalTransform(s.find("root"), moved);
        s.updateMatrices(); // the moved matrices
        s.updateMatrices(); // ... become previous
        const uint64_t still = s.changeCount();
        s.updateMatrices();
        ASSERT_EQ(s.changeCount(), still) << name;
        const std::vector<Pose> before = plainMatrices(s);

        write(s);
        s.updateMatrices();
        const std::vector<Pose> plain = plainMatrices(s);
        for (size_t b = 0; b < plain.size(); ++b)
            EXPECT_EQ(s.bones()[b].matrix, plain[b]) << name << ", bone " << s.bones()[b].name;
        EXPECT_NE(s.changeCount(), still) << name;
        if (std::string(name) == "lip-sync weights") {
            EXPECT_NE(s.bones()[size_t(s.find("jaw"))].matrix, before[size_t(s.find("jaw"))]);
        }
    }
}

// The skeleton's own record read at once gives what the single calls give.
TEST_F(AnimationSkeletonTest, BoneInputsAreTheSingleCallsAnswers)
{
    MeshBone hips = bone("hips", 0);
    hips.paletteSlot |= MeshBone::kRootMotionBit;
    skeleton.pushBones({bone("root"), hips, bone("jaw", 1, 0), bone("eyeL", 1)}, offsets, true);
    skeleton.synchronize();
    skeleton.bone(skeleton.find("jaw")).channels = {0.25f, 0.5f, 0.0f, 1.0f, -2.0f};
    for (int32_t b = 0; b < skeleton.boneCount(); ++b) {
        const AnimatedSkeleton::BoneInputs fast = skeleton.boneInputs(b);
        const AnimatedSkeleton::BoneInputs plain = skeleton.AnimatedSkeleton::boneInputs(b);
        const std::string name(skeleton.boneName(b));
        EXPECT_EQ(fast.current, plain.current) << name;
        EXPECT_EQ(fast.bind, plain.bind) << name;
        EXPECT_EQ(fast.weights, plain.weights) << name;
        EXPECT_EQ(fast.root, plain.root) << name;
        EXPECT_EQ(fast.movement, plain.movement) << name;
    }
    EXPECT_TRUE(skeleton.boneInputs(skeleton.find("root")).root);
    EXPECT_TRUE(skeleton.boneInputs(skeleton.find("hips")).movement);
    EXPECT_FALSE(skeleton.boneInputs(skeleton.find("jaw")).root);
}

TEST_F(AnimationSkeletonTest, RemappingFindsOwnTracksThenObjectTracks)
{
    skeleton.setNames("guard", "soldier");
    skeleton.pushBones({bone("bip01"), bone("bip01 head", 0), bone("tail", 0)}, offsets, true);
    std::vector<int32_t> remap;
    EXPECT_TRUE(skeleton.remapAnimation({"a"}, remap, "walk"));
    EXPECT_TRUE(remap.empty()); // still to be synchronised

    skeleton.synchronize();
    const std::vector<std::string> tracks{"bip01", "guard:bip01 head", "other:tail"};
    ASSERT_TRUE(skeleton.remapAnimation(tracks, remap, "walk"));
    EXPECT_EQ(remap[size_t(skeleton.find("bip01"))], 0);
    EXPECT_EQ(remap[size_t(skeleton.find("bip01 head"))], 1);
    EXPECT_EQ(remap[size_t(skeleton.find("tail"))], -1);
    EXPECT_FALSE(skeleton.remapAnimation({"nothing"}, remap, "idle"));

    std::vector<int32_t> map;
    EXPECT_FALSE(skeleton.remapElement({bone("tail"), bone("wing")}, map, "undefined"));
    EXPECT_EQ(map, (std::vector<int32_t>{skeleton.find("tail"), 0}));
}

TEST_F(AnimationSkeletonTest, ElementsAreNotRemappedBeforeSynchronising)
{
    skeleton.pushBones({bone("root")}, offsets, true);
    std::vector<int32_t> map;
    EXPECT_FALSE(skeleton.remapElement({bone("root")}, map, "undefined"));
    EXPECT_EQ(log.texts().back(), "break mesh skeleton remap: re-order model skeleton first");
}

TEST_F(AnimationSkeletonTest, LipSyncOffsetsMoveOnlyWithAWeight)
{
    offsets[0][1] = {0, 0, 0, 1, 0, 3, 0, 2, 2, 2}; // viseme "Z": one higher, scale 2
    skeleton.pushBones({bone("jaw", -1, 0)}, offsets, true);
    AnimationBone& jaw = skeleton.bone(0);
    jaw.current.scale.x = 5.0f; // a scale the offsets leave alone without a weight
    skeleton.updateMatrices();
    EXPECT_FLOAT_EQ(jaw.current.translation.y, 1.0f);
    EXPECT_FLOAT_EQ(jaw.current.scale.x, 5.0f);

    skeleton.setMorphWeights({0.0f, 0.5f});
    skeleton.updateMatrices();
    EXPECT_FLOAT_EQ(jaw.current.translation.y, 2.0f);
    EXPECT_FLOAT_EQ(jaw.current.scale.x, 1.0f);
    skeleton.setMorphWeights({0.0f, -0.5f});
    jaw.current.translation.y = 1.0f;
    skeleton.updateMatrices();
    EXPECT_FLOAT_EQ(jaw.current.translation.y, 0.0f);
}

} // namespace
} // namespace qm
