#include "support/Bytes.h"
#include "ModelObjectFixture.h"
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
        found = dialogFound;
        target = {9.0f, 9.0f, 9.0f};
        return dialog;
    }
    GameObject* mainCharacter() override { return main; }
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
    state.distance = 5.0f;
    chooseLookTarget(guard, state, 0.1);
    ASSERT_TRUE(state.found);
    EXPECT_EQ(state.target, there.translation) << "no head bone: the object's position";
    EXPECT_DOUBLE_EQ(state.lookTimer, 6.5 - 0.1);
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
    EXPECT_FLOAT_EQ(state.distance, 5.0f);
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
    ASSERT_TRUE(isTargetInRange(guard, state, out, Vector3{}, 0.0f));
    EXPECT_EQ(out, (Vector3{9.0f, 9.0f, 9.0f}));

    world.dialog = false;
    world.main = &place(chest(), "hero");
    chooseLookTarget(guard, state, 0.1);
    ASSERT_TRUE(isTargetInRange(guard, state, out, Vector3{}, -1.0f));
    EXPECT_EQ(out, (Vector3{0.0f, 0.0f, 10.0f - 100.0f}));
}

TEST_F(LookTargetTest, ASavedStateKeepsItsTargetAndStartsItsTimersAgain)
{
    state.trackerFlags = 2;
    state.target = {1.0f, 2.0f, 3.0f};
    state.found = true;
    state.freeLook = true;
    MemoryStream saved(true);
    ASSERT_EQ(state.write(saved), LookTargetState::kStoredSize);
    test::Bytes golden;
    golden.u32(2).f32(1.0f).f32(2.0f).f32(3.0f).u8(1).u8(1);
    EXPECT_EQ(std::vector<uint8_t>(saved.data(), saved.data() + saved.size()), golden.data);
    LookTargetState back;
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
    EXPECT_NEAR(handDistanceWeight(skeleton, skeleton.find("bip01 head"), settings), 0.5f, 1e-5f);
}

} // namespace
} // namespace qm
