/*
 * Checks where a model looks and how its tracked bones turn there. chooseLookTarget() stores the
 * target, its flags and the phase timers in a LookTargetState; isTargetInRange() reads that state
 * and writes back the distance for the next choice. trackBone() turns one bone through the
 * smoother kept in its tracker record. LookWorld supplies the dialog, the main character and the
 * random number, so the tests control the answers the choice depends on.
 */
#include "support/Bytes.h"
#include "ModelObjectFixture.h"
#include "TestController.h"
#include "animation/BoneTracking.h"
#include "animation/LookTargetChoice.h"
#include "animation/LookTargetState.h"
#include "core/stream/MemoryStream.h"
#include "model/TrackerSettings.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct LookWorld : ModelWorld {
    bool mainDialogAim(const Model&, bool& found, Vector3& target) override
    {
        // found and the return value are set apart, so a dialog without a target can be played
        // through too. The target is written in either case.
        found = dialogFound;
        target = {9.0f, 9.0f, 9.0f};
        return dialog;
    }
    GameObject* mainCharacter() override { return main; }
    // A fixed value makes the timers in the tests exact numbers.
    float randomUnit() override { return 0.5f; }

    bool dialog = false;
    bool dialogFound = false;
    GameObject* main = nullptr;
};

class LookTargetTest : public test::ModelObjectFixture {
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        host.worldOverride = &world;
    }
    LookWorld world;
    LookTargetState state;
};

TEST_F(LookTargetTest, TheMainCharacterIsLookedAtInPhasesButNeverByItself)
{
    Model& guard = place(chest(), "guard");
    Pose there;
    there.translation = {0.0f, 0.0f, 5.0f};
    Model& hero = place(chest(), "hero", there);
    world.main = &guard;
    chooseLookTarget(guard, state, 0.1);
    EXPECT_FALSE(state.found) << "the main character never tracks itself";
    EXPECT_TRUE(state.freeLook);

    world.main = &hero;
    // Far enough for the look and away phases to alternate; the near case comes further down.
    state.distance = 5.0f;
    chooseLookTarget(guard, state, 0.1);
    ASSERT_TRUE(state.found);
    EXPECT_EQ(state.target, there.translation) << "no head bone: the object's position";
    // The timer starts at 6.5 and the same call already takes off the frame's 0.1.
    EXPECT_DOUBLE_EQ(state.lookTimer, 6.5 - 0.1);
    // 0.05 - 0.1 falls below zero, which ends the look. The look timer then holds -1 as the mark
    // of the away phase, and the away timer becomes 3 + 0.25 * 5 + 1 = 5.25.
    state.lookTimer = 0.05;
    chooseLookTarget(guard, state, 0.1);
    EXPECT_DOUBLE_EQ(state.lookTimer, -1.0) << "looking away";
    EXPECT_DOUBLE_EQ(state.awayTimer, 3.0 + 0.25 * 5.0 + 1.0);
    Vector3 out;
    EXPECT_FALSE(isTargetInRange(guard, state, out, Vector3{}, 10.0f)) << "looking away";

    state.distance = 1.0f; // a near target restarts the look every frame
    chooseLookTarget(guard, state, 0.1);
    EXPECT_DOUBLE_EQ(state.lookTimer, 6.5 - 0.1);
    EXPECT_TRUE(isTargetInRange(guard, state, out, Vector3{}, 10.0f));
    // The range check above measured from the origin to (0, 0, 5) and wrote the result over the 1
    // set by hand.
    EXPECT_FLOAT_EQ(state.distance, 5.0f);
    // The point is the target itself, so even a distance of 0 does not pass.
    EXPECT_FALSE(isTargetInRange(guard, state, out, there.translation, 0.0f)) << "a maximum of 0 always fails";
    EXPECT_FALSE(isTargetInRange(guard, state, out, Vector3{}, 4.0f));
}

TEST_F(LookTargetTest, ADialogAimsWhateverTheDistanceAndTheCameraAnswersANegativeRange)
{
    Model& guard = place(chest(), "guard");
    world.dialog = true;
    world.dialogFound = true;
    chooseLookTarget(guard, state, 0.1);
    EXPECT_FALSE(state.freeLook);
    Vector3 out;
    // The same maximum of 0 that fails outside a dialog passes here.
    ASSERT_TRUE(isTargetInRange(guard, state, out, Vector3{}, 0.0f));
    EXPECT_EQ(out, (Vector3{9.0f, 9.0f, 9.0f}));

    world.dialog = false;
    world.main = &place(chest(), "hero");
    chooseLookTarget(guard, state, 0.1);
    // A negative maximum takes the answer from the camera instead of the hero: z is 10 - 100 =
    // -90.
    ASSERT_TRUE(isTargetInRange(guard, state, out, Vector3{}, -1.0f));
    EXPECT_EQ(out, (Vector3{0.0f, 0.0f, 10.0f - 100.0f}));
}

// The model asks its own controller for an eye target, and the main character's for crouching.
TEST_F(LookTargetTest, ControllersGiveTheEyeTargetAndLowerACrouchingMainCharacter)
{
    // Has to be alive while createController() runs. Its last pointer names the newest controller,
    // so it is read right after each creation.
    test::TestControllerFactory controllers;
    Model& guard = place(chest(), "guard");
    Pose there;
    there.translation = {0.0f, 0.0f, 5.0f};
    Model& hero = place(chest(), "hero", there);
    world.main = &hero;
    ASSERT_TRUE(guard.createController(ModelController::CHARACTER));
    test::TestController& eyes = *test::TestControllerFactory::last;
    eyes.hasEye = true;
    eyes.eye.translation = {3.0f, 7.0f, 4.0f};
    // The state starts in the away phase. An eye target overrides that: it is found at once and
    // the timer goes back to 0.
    state.lookTimer = -1.0;
    chooseLookTarget(guard, state, 0.1);
    EXPECT_TRUE(state.found && state.freeLook);
    EXPECT_EQ(state.target, (Vector3{3.0f, 0.0f, 4.0f})) << "the eye's x and z at the head's height";
    EXPECT_EQ(state.lookTimer, 0.0);

    eyes.hasEye = false;
    ASSERT_TRUE(hero.createController(ModelController::CHARACTER));
    test::TestController& heroControl = *test::TestControllerFactory::last;
    heroControl.crouching = true;
    chooseLookTarget(guard, state, 0.1);
    EXPECT_EQ(state.target, there.translation) << "crouching counts in the first-person camera only";
    // Mode 1 is the first-person camera, where crouching lowers the target by 0.3 of the eye
    // height. The check that this height is above 0 keeps the expected drop from being nothing.
    host.mode = 1;
    ASSERT_GT(hero.getEyeHeight(), 0.0f);
    chooseLookTarget(guard, state, 0.1);
    EXPECT_FLOAT_EQ(state.target.y, -0.3f * hero.getEyeHeight());
    heroControl.crouching = false;
    // The drop is worked out anew in this call, so standing up restores the full height.
    chooseLookTarget(guard, state, 0.1);
    EXPECT_EQ(state.target, there.translation);
}

// A tracked bone's turn goes through its smoother: the first frame starts it at the bone's
// own rotation, and given time it reaches the unsmoothed turn.
TEST_F(LookTargetTest, TheSmootherEasesATrackedBoneIntoItsTurn)
{
    Model& guard = place(chest(), "guard");
    MeshBone root, head;
    root.name = "bip01";
    head.name = "bip01 head";
    head.paletteSlot = 1u << 8; // parent: the table's bone 0
    root.bind = head.bind = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    guard.skeleton().pushBones({root, head}, {}, true);
    guard.skeleton().synchronize();
    const int32_t index = guard.skeleton().find("bip01 head");
    ASSERT_GE(index, 0);
    AnimationBone& bone = guard.skeleton().bone(index);
    ASSERT_GE(bone.trackerRecord, 0);
    BoneTrackerRecord& record = guard.skeleton().trackerRecords[size_t(bone.trackerRecord)];
    ASSERT_EQ(record.smoother.stages.size(), 3u) << "the head row's three stages";
    const Quaternion rest = bone.current.rotation;
    const auto unsmoothed = [&](double time) {
        // A copy without smoother stages takes the record's place for one call, so the bone gets
        // its full turn at once. Swapping back discards what the call did to the copy and leaves
        // the real smoother unstarted, which the first-frame check below needs.
        BoneTrackerRecord plain = record;
        plain.smoother.release();
        std::swap(plain, record);
        trackBone(guard, state, index, time);
        std::swap(plain, record);
        const Quaternion turned = bone.current.rotation;
        // trackBone() changes the current pose, so the bone returns to its bind pose before the
        // next measurement.
        bone.current = bone.bind;
        return turned;
    };
    const Quaternion early = unsmoothed(2.0);
    const Quaternion late = unsmoothed(60.0);
    // If the turn were zero here, a bone that stays at rest below would prove nothing.
    ASSERT_GT(std::fabs(early.x) + std::fabs(early.y), 1e-4f) << "the idle sway turns the bone";

    trackBone(guard, state, index, 2.0);
    EXPECT_TRUE(record.flags & BoneTrackerRecord::kSmootherReady);
    EXPECT_NEAR(bone.current.rotation.x, rest.x, 1e-6f) << "no time has passed for the smoother";
    EXPECT_NEAR(bone.current.rotation.y, rest.y, 1e-6f);
    // The bone has not moved yet, but the first stage already holds the turn it is heading for.
    EXPECT_NEAR(record.smoother.stages[0].rotation.x, early.x, 1e-6f) << "the turn is its target";
    bone.current = bone.bind;
    // 58 s later the smoother has caught up, so the bone matches the unsmoothed turn for the same
    // time.
    trackBone(guard, state, index, 60.0);
    EXPECT_NEAR(bone.current.rotation.x, late.x, 1e-4f);
    EXPECT_NEAR(bone.current.rotation.y, late.y, 1e-4f);
    EXPECT_NEAR(bone.current.rotation.w, late.w, 1e-4f);
}

TEST_F(LookTargetTest, ASavedStateKeepsItsTargetAndStartsItsTimersAgain)
{
    state.trackerFlags = 2;
    state.target = {1.0f, 2.0f, 3.0f};
    state.found = true;
    state.freeLook = true;
    MemoryStream saved(true);
    // The record is 4 + 3 * 4 + 1 + 1 = 18 bytes; the timers are not in it.
    ASSERT_EQ(state.write(saved), LookTargetState::kStoredSize);
    test::Bytes golden;
    golden.u32(2).f32(1.0f).f32(2.0f).f32(3.0f).u8(1).u8(1);
    EXPECT_EQ(std::vector<uint8_t>(saved.data(), saved.data() + saved.size()), golden.data);
    LookTargetState back;
    // Both timers start away from 0, so the checks below show that read() resets them.
    back.lookTimer = -1.0;
    back.awayTimer = 2.0;
    saved.setPosition(0);
    ASSERT_EQ(back.read(saved), LookTargetState::kStoredSize);
    EXPECT_EQ(back.target, state.target);
    EXPECT_TRUE(back.found && back.freeLook);
    EXPECT_EQ(back.lookTimer, 0.0);
    EXPECT_EQ(back.awayTimer, 0.0);
}

TEST(BoneTrackingMotion, IdleOffsetsByKindAndHandsWeight)
{
    const TrackerSettings settings;
    EXPECT_EQ(idleLookOffset(3, 1.0, settings), Vector3{});
    const Vector3 head = idleLookOffset(1, 0.0, settings);
    // At time 0 the offset points almost straight along z, with a slight lean in x and y.
    const Vector3 expected = normalize(Vector3{-0.05f, 0.09f, 10.0f});
    EXPECT_NEAR(head.x, expected.x, 1e-6f);
    EXPECT_NEAR(head.y, expected.y, 1e-6f);
    AnimationSkeleton skeleton;
    MeshBone head0, hand;
    head0.name = "bip01 head";
    hand.name = "bip01 l hand";
    hand.bind = head0.bind = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    hand.bind.translation.x = 0.2f;
    skeleton.pushBones({head0}, {}, true);
    EXPECT_FLOAT_EQ(handDistanceWeight(skeleton, 0, settings), 1.0f) << "no hands";
    skeleton.pushBones({hand}, {}, true);
    skeleton.synchronize();
    // The hand lies 0.2 from the head along x, which the default settings turn into half weight.
    // The head is looked up by name because bones were added since index 0 was used.
    EXPECT_NEAR(handDistanceWeight(skeleton, skeleton.find("bip01 head"), settings), 0.5f, 1e-5f);
}

} // namespace
} // namespace qm
