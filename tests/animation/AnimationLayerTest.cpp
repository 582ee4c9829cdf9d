/*
 * Plays short sequences on an AnimationController and checks the blend weights, bone positions,
 * root motion and saved records that come out. play() compiles a text against the packaged
 * animations and hands it to a layer, run() advances the controller in small steps, and weights(),
 * or updateSkeleton() followed by boneX(), reads the result. The animations hold a constant x
 * (stand 1, run 2, smile 7) or an x equal to the frame number (walk), so a bone's x tells which
 * animation moved it and how far. With 26 frames of 0.04 s, one play lasts 1.04 s.
 */
#include "AnimFiles.h"
#include "support/Bytes.h"
#include "SceneDataFixture.h"
#include "TestOwner.h"
#include "animation/AnimationController.h"
#include "animation/AnimationDataManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qm {
namespace {

class AnimationLayerTest : public test::SceneDataFixture {
protected:
    void SetUp() override
    {
        SceneDataFixture::SetUp();
        owner.bones.add("hips");
        // The entry at index 3 is 1, and the face test plays smile on channel 3, so jaw follows
        // that layer while hips and root, added without such values, do not.
        owner.bones.add("jaw", {1, 0, 0, 1, 0}); // a face bone with lip-sync offsets
        owner.bones.add("root");
        const std::vector<std::string> body = {"hips", "jaw", "root"};
        ASSERT_TRUE(build({file(".ani4", "walk", test::fileBytes(test::movingAnimation(26, body, true))),
            file(".ani4", "stand", test::fileBytes(test::constantAnimation(26, body, 1.0f))),
            file(".ani4", "run", test::fileBytes(test::constantAnimation(26, body, 2.0f))),
            file(".ani4", "smile", test::fileBytes(test::constantAnimation(26, {"hips", "jaw"}, 7.0f))),
            file(".ani4", "tail", test::fileBytes(test::constantAnimation(26, {"tail"}, 1.0f)))}));
    }

    AnimationSequence sequence(const char* text)
    {
        AnimationSequence s;
        EXPECT_TRUE(s.compile(text, animationLookup(animations))) << text;
        return s;
    }

    // A text that does not compile is reported inside sequence(); the return value is the layer's
    // own answer. HAS_INSTANCES is set by hand because the sequence goes straight to the layer and
    // not through the controller.
    bool play(const char* text, size_t layer = 0, uint32_t channel = 0)
    {
        const bool ok = controller.layer(layer).playSequence(sequence(text), channel, false, false, false);
        controller.setFlags(AnimationController::HAS_INSTANCES);
        return ok;
    }

    // Steps until the summed time reaches seconds. The 1e-9 margin keeps rounding in the sum from
    // adding a step: ten steps of 0.01 can add up to just under 0.1, which would otherwise bring
    // an eleventh.
    void run(double seconds, double step = 0.01)
    {
        for (double t = 0.0; t < seconds - 1e-9; t += step)
            controller.update(step, true);
    }

    // The envelope values of the body layer's instances, oldest first.
    std::vector<float> weights()
    {
        std::vector<float> out;
        // An inactive envelope counts as 0, whatever value it still holds.
        for (const auto& i : controller.layer(0).instances)
            out.push_back(i->envelope.active ? i->envelope.value : 0.0f);
        return out;
    }

    float boneX(size_t bone) const { return owner.bones.bones[bone].current.translation.x; }

    test::TestOwner owner;
    AnimationDataManager animations{context};
    // Declared last because it is built from owner and animations; it is also destroyed before
    // them.
    AnimationController controller{owner, animations};
};

MATCHER_P(WeightsNear, expected, "")
{
    // The number of instances must match too, so a test also fails when a faded instance stays in
    // the layer. The tolerance of 0.03 leaves room for one 0.01 s step of a linear 0.5 s fade,
    // which moves a weight by 0.02.
    if (arg.size() != expected.size())
        return false;
    for (size_t i = 0; i < arg.size(); ++i)
        if (std::abs(arg[i] - expected[i]) > 0.03f)
            return false;
    return true;
}

TEST_F(AnimationLayerTest, FirstItemOnAnEmptyLayerHasFullWeightAtOnce)
{
    ASSERT_TRUE(play("[stand]"));
    run(0.01);
    EXPECT_EQ(weights(), std::vector<float>{1.0f});
    // The layer's time counts down: 1.04 s for the one play, less the step just taken.
    EXPECT_EQ(controller.layer(0).time, 1.04 - 0.01);
}

TEST_F(AnimationLayerTest, PeriodZeroCutsTheOldInstances)
{
    // Five plays last 5.2 s, so stand is still playing at 0.5 s and its removal must come from the
    // new sequence.
    ASSERT_TRUE(play("[stand x5]"));
    run(0.5);
    ASSERT_TRUE(play("0[run]"));
    run(0.02);
    ASSERT_EQ(controller.layer(0).instances.size(), 1u);
    EXPECT_EQ(controller.layer(0).instances[0]->name(), "run");
    EXPECT_EQ(weights(), std::vector<float>{1.0f});
}

// Old instances fade out over 0.5 s while the first item fades in; at 2 s the first fades
// out over 0.3 s while the second fades in; the second never fades out by itself.
TEST_F(AnimationLayerTest, ItemsCrossFadeOverTheirPeriods)
{
    ASSERT_TRUE(play("[stand x10]"));
    run(0.5);
    // Both items get their instances at once, so the layer holds stand, walk and run, with run at
    // 0 until its turn. The plain 2 is walk's length in seconds and puts the second cross-fade at
    // 2 s.
    ASSERT_TRUE(play("0.5[walk 2] 0.3[run 1]"));
    run(0.25);
    EXPECT_THAT(weights(), WeightsNear(std::vector<float>{0.5f, 0.5f, 0.0f}));
    run(0.3);
    // At 0.55 s the 0.5 s fade is over and stand has left the list.
    EXPECT_THAT(weights(), WeightsNear(std::vector<float>{1.0f, 0.0f}));
    run(1.6); // 2.15 s
    // Halfway through the fade that runs from 2.0 to 2.3 s.
    EXPECT_THAT(weights(), WeightsNear(std::vector<float>{0.5f, 0.5f}));
    run(0.2);
    EXPECT_THAT(weights(), WeightsNear(std::vector<float>{1.0f}));
    EXPECT_EQ(controller.layer(0).instances[0]->name(), "run");
    // The one second of run is long over by the end of this, yet as the last item it keeps its
    // full weight.
    run(5.0);
    EXPECT_THAT(weights(), WeightsNear(std::vector<float>{1.0f}));
}

// The face layer replaces the body where its channel weighs; elsewhere it gives nothing.
TEST_F(AnimationLayerTest, FaceLayerReplacesTheBodyWhereItsChannelWeighs)
{
    ASSERT_TRUE(play("[run x10]"));
    ASSERT_TRUE(play("[smile x10]", AnimationController::FACE, 3));
    run(0.1);
    controller.updateSkeleton();
    // smile holds 7 for hips as well, so the 2 here comes from the channel weight and not from
    // missing data. root is not in smile at all.
    EXPECT_FLOAT_EQ(boneX(0), 2.0f) << "hips: channel 3 weighs 0";
    EXPECT_FLOAT_EQ(boneX(1), 7.0f) << "jaw";
    EXPECT_FLOAT_EQ(boneX(2), 2.0f);
    for (const auto& bone : owner.bones.bones)
        EXPECT_EQ(bone.finished, 1) << bone.name;
    EXPECT_EQ(controller.layer(1).channelSpeed(3), 1.0f);
    EXPECT_EQ(controller.layer(1).channelSpeed(0), 0.0f);
}

TEST_F(AnimationLayerTest, BlendsWeighInstancesByTheirEnvelopes)
{
    ASSERT_TRUE(play("[stand x10]"));
    run(0.5);
    ASSERT_TRUE(play("0.5[run x10]"));
    run(0.25);
    controller.updateSkeleton();
    // Halfway through the 0.5 s fade both weigh 0.5, which gives 0.5 * 1 + 0.5 * 2 = 1.5.
    EXPECT_NEAR(boneX(0), 1.5f, 0.05f);
}

TEST_F(AnimationLayerTest, MovementBoneMotionGoesToTheController)
{
    // Bone 2 is root, the last one added in SetUp().
    owner.bones.bones[2].movement = true;
    owner.bones.bones[2].parent = false;
    ASSERT_TRUE(play("[walk x3]"));
    run(0.02);
    // This update takes in the motion up to 0.02 s. Nobody fetches it yet, so it adds to the later
    // part: 0.42 s / 0.04 s = 10.5 frames, and walk's x equals the frame.
    controller.updateSkeleton();
    run(0.4); // to frame 10.5
    controller.updateSkeleton();
    EXPECT_TRUE(controller.movementUpdated());
    EXPECT_NEAR(controller.takeRootMotion().translation.x, 10.5f, 0.01f) << "from frame 0 to 10.5";
    // Taking the motion empties it, so the same distance is not handed out twice. The movement
    // bone itself stays at the origin, since its motion has gone to the controller.
    EXPECT_EQ(controller.rootMotion, BoneTransform::zero());
    EXPECT_EQ(owner.bones.bones[2].current.translation, (Vector3{0, 0, 0}));
    EXPECT_NEAR(boneX(0), 10.5f, 0.3f) << "other bones move";
}

TEST_F(AnimationLayerTest, BackgroundSequencePlaysAgainWhenTheOtherEnds)
{
    // The & marks stand as the background sequence. run lasts 1 s, so at 0.5 s it is the newest
    // instance, and at 1.1 s stand has started again without another play().
    ASSERT_TRUE(play("&[stand]"));
    ASSERT_TRUE(play("0[run 1]"));
    run(0.5);
    EXPECT_EQ(controller.layer(0).instances.back()->name(), "run");
    run(0.6);
    EXPECT_EQ(controller.layer(0).instances.back()->name(), "stand");
}

TEST_F(AnimationLayerTest, PushedModelRefusesAnimationsWithoutItsBones)
{
    // tail shares no bone with hips, jaw and root. The refusal leaves the layer empty, and an
    // animation with matching bones is accepted right after it.
    owner.pushed = true;
    EXPECT_FALSE(play("[tail]"));
    EXPECT_TRUE(logged("\r\n\r\nCan't use animation [tail] for model [chest_model] (object [chest]) - bone name's "
                       "DIFFERENT"));
    EXPECT_TRUE(controller.layer(0).instances.empty());
    EXPECT_TRUE(play("[stand]"));
    EXPECT_TRUE(controller.push());
    EXPECT_TRUE(controller.layer(0).instances[0]->resourcePushed());
    EXPECT_TRUE(controller.pop());
}

// The layer record: f64 time, the envelope, u32 background channel, the background
// sequence, u32 instance count and each instance's record.
TEST_F(AnimationLayerTest, LayerRecordIsTheGoldenLayout)
{
    ASSERT_TRUE(play("&[stand]"));
    run(0.1);
    AnimationLayer& body = controller.layer(0);
    // Envelope, background and instance go into one stream with the end of each noted, so that the
    // golden record can be put together from slices. The test therefore pins the order of the
    // parts and the numbers between them, not the inner layout of the parts.
    MemoryStream parts(true);
    ASSERT_GT(body.envelope.write(parts), 0);
    const int32_t envelopeEnd = parts.size();
    ASSERT_GT(body.background.save(parts), 0);
    const int32_t backgroundEnd = parts.size();
    ASSERT_GT(body.instances[0]->save(parts), 0);

    test::Bytes golden;
    golden.f64(body.time).raw(parts.data(), size_t(envelopeEnd)).u32(0);
    golden.raw(parts.data() + envelopeEnd, size_t(backgroundEnd - envelopeEnd)).u32(1);
    golden.raw(parts.data() + backgroundEnd, size_t(parts.size() - backgroundEnd));
    MemoryStream out(true);
    ASSERT_EQ(body.save(out), int32_t(golden.size()));
    EXPECT_EQ(std::memcmp(out.data(), golden.data.data(), golden.size()), 0);
}

// The controller record: flags, movement byte with padding and root motion, skeleton flags,
// the 18-byte look target, then both layers.
TEST_F(AnimationLayerTest, ControllerRoundTripsThroughItsRecord)
{
    ASSERT_TRUE(play("&[walk x2]"));
    ASSERT_TRUE(play("[smile x10]", AnimationController::FACE, 3));
    run(0.3);
    controller.rootMotion.translation = {1, 2, 3};
    MemoryStream out(true);
    const int32_t written = controller.save(out);
    ASSERT_GT(written, 0);
    uint32_t lookFlags = 0;
    // The look target starts after 4 bytes of flags, 44 of movement byte, padding and root motion,
    // and 4 of skeleton flags, so its own flags sit at offset 52.
    std::memcpy(&lookFlags, out.data() + 4 + 44 + 4, 4);
    EXPECT_EQ(lookFlags, 2u);

    AnimationController back(owner, animations);
    out.setPosition(0);
    ASSERT_EQ(back.load(out), written);
    EXPECT_EQ(back.flags(), controller.flags());
    EXPECT_EQ(back.rootMotion.translation, (Vector3{1, 2, 3}));
    EXPECT_TRUE(back.skeletonFlags & AnimationController::SKELETON_UNSYNCHRONISED);
    ASSERT_EQ(back.layer(0).instances.size(), 1u);
    EXPECT_EQ(back.layer(0).instances[0]->position, controller.layer(0).instances[0]->position);
    EXPECT_EQ(back.layer(0).background.items, controller.layer(0).background.items);
    EXPECT_EQ(back.layer(1).instances[0]->channel(), 3u);

    // The cuts fall inside the flags, inside the look target (offsets 52 to 69) and one byte
    // before the end. A fresh controller takes each one, and load() must answer with a negative
    // value.
    for (int32_t cut : {1, 60, written - 1}) {
        MemoryStream part(out.data(), cut);
        AnimationController broken(owner, animations);
        EXPECT_LT(broken.load(part), 0) << cut;
    }
}

} // namespace
} // namespace qm
