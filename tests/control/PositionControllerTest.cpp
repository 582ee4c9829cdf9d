/*
 * Drives a position controller with fixed 1/60 s steps and checks the chain from held keys to
 * model pose. Keys push a target offset that is clamped to the limits, smoothing stages make the
 * actual offset trail behind it, and the base pose turns that offset into world space. Tests
 * therefore compare targetOffset() right after a push but wait some seconds before they compare
 * offset() or the model's pose. The last test pins the byte layout of the save form.
 */
#include "support/Bytes.h"
#include "ControllerFixture.h"
#include "control/PositionController.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr double kStep = 1.0 / 60.0;

class PositionControllerTest : public test::ControllerFixture {
protected:
    PositionController& attach(Model& model)
    {
        // EXPECT is used because ASSERT returns without a value and cannot appear in a function
        // that returns a reference. The cast relies on the POSITION type asked for here.
        EXPECT_TRUE(model.createController(ModelController::POSITION));
        return static_cast<PositionController&>(*model.controller());
    }
    // Runs the controller for the given seconds of game time.
    void run(PositionController& c, double seconds)
    {
        // Adding 0.5 rounds to the nearest step count: 0.2 s is 12 steps even if the division
        // comes out just below 12, and run(c, kStep) is exactly one.
        for (int32_t i = 0; i < int32_t(seconds / kStep + 0.5); ++i) {
            now += kStep;
            c.update(stepAt(now, kStep));
        }
    }
    double now = 0.0;
};

TEST_F(PositionControllerTest, OpposedKeysResolveBackAndRight)
{
    struct Case {
        bool forward, back, left, right;
        Vector3 direction;
    };
    // Back wins over forward and right wins over left. In the third case two axes are pushed
    // together and each gets its full speed, so the diagonal is not normalized.
    for (const Case& k : {Case{true, true, false, false, {0.0f, -1.0f, 0.0f}},
                          Case{false, false, true, true, {1.0f, 0.0f, 0.0f}},
                          Case{true, false, true, false, {-1.0f, 1.0f, 0.0f}}}) {
        Model& model = box();
        PositionController& c = attach(model);
        c.moveForward(k.forward);
        c.moveBack(k.back);
        c.moveLeft(k.left);
        c.moveRight(k.right);
        run(c, 0.2);
        // The target is read before smoothing: 0.2 s at 0.75 units per second gives 0.15 on each
        // pushed axis.
        const Vector3 target = c.targetOffset();
        EXPECT_NEAR(target.x, k.direction.x * 0.15f, 1e-4f);
        EXPECT_NEAR(target.y, k.direction.y * 0.15f, 1e-4f);
        EXPECT_EQ(target.z, 0.0f);
    }
}

TEST_F(PositionControllerTest, AHeldKeyPushesThreeQuartersOfAUnitPerSecondIntoTheFirstStage)
{
    PositionController& c = attach(box());
    c.moveForward(true);
    run(c, 1.0);
    EXPECT_NEAR(c.targetOffset().y, 0.75f, 1e-4f);
    EXPECT_LT(c.offset().y, c.targetOffset().y) << "the model trails through the smoothing stages";
}

TEST_F(PositionControllerTest, HoldingLeftSettlesAtTheLimitNeverBeyond)
{
    Model& model = box();
    PositionController& c = attach(model);
    c.moveLeft(true);
    float lowest = 0.0f;
    // At 0.75 units per second the limit of 3 is reached after about 4 s, and the rest of the 20 s
    // lets the smoothing settle. Going step by step catches an overshoot that a check at the end
    // would miss.
    for (int32_t i = 0; i < 60 * 20; ++i) {
        run(c, kStep);
        lowest = std::min(lowest, c.offset().x);
        ASSERT_GE(c.targetOffset().x, -3.0f);
    }
    EXPECT_GE(lowest, -3.0f);
    EXPECT_NEAR(c.offset().x, -3.0f, 1e-3f);
    EXPECT_NEAR(model.pose().translation.x, -3.0f, 1e-3f);
}

// The offset lies in the base pose's frame; the base moves without losing the offset.
TEST_F(PositionControllerTest, OffsetFollowsTheBasePoseAndZeroLimitsBringTheModelHome)
{
    Pose base;
    // The base's x row points along negative world z, so a push to the right lowers z: an offset
    // of 0.75 takes the model from z = 5 to 4.25.
    base.rotation.row[0] = {0.0f, 0.0f, -1.0f};
    base.rotation.row[2] = {1.0f, 0.0f, 0.0f};
    base.translation = {10.0f, 0.0f, 5.0f};
    Model& model = box(base);
    PositionController& c = attach(model);
    c.moveRight(true);
    run(c, 1.0);
    c.moveRight(false);
    // With the key released the target stands still, and ten seconds let the smoothed offset catch
    // up with it.
    run(c, 10.0);
    EXPECT_NEAR(c.offset().x, 0.75f, 1e-3f);
    EXPECT_NEAR(model.pose().translation.z, 5.0f - 0.75f, 1e-3f) << "x of the offset runs along the base's x row";
    Pose moved = base;
    moved.translation = {20.0f, 1.0f, 5.0f};
    // A step of zero length changes the base without advancing the smoothing. One ordinary step
    // later the model is at x = 20 with its z still at 4.25.
    c.setPose(moved, stepAt(now, 0.0));
    run(c, kStep);
    EXPECT_NEAR(model.pose().translation.x, 20.0f, 1e-3f);
    EXPECT_NEAR(model.pose().translation.z, 5.0f - 0.75f, 1e-3f);
    // Zero limits clamp the target to nothing, so the offset decays and the model ends on the
    // moved base pose.
    c.setLimits(0.0f, 0.0f, 0.0f);
    run(c, 10.0);
    EXPECT_NEAR(model.pose().translation.z, 5.0f, 1e-3f);
    EXPECT_NEAR(model.pose().translation.y, 1.0f, 1e-3f);
}

TEST_F(PositionControllerTest, CameraPoseIsFixedBehindTheObject)
{
    PositionController& c = attach(box());
    // Filled with unrelated values first, to prove that getCameraPose overwrites the whole pose
    // instead of adding to it.
    Pose pose;
    pose.translation = {7.0f, 7.0f, 7.0f};
    pose.rotation.row[0] = {0.0f, 1.0f, 0.0f};
    c.getCameraPose(pose);
    EXPECT_EQ(pose.rotation, Matrix3{});
    EXPECT_EQ(pose.translation, (Vector3{0.0f, -1.0f, 6.0f}));
}

// Base pose 48, limits 12, the smoother (time, value, count, three stages of 24), 8 reserved.
TEST_F(PositionControllerTest, SaveFormMatchesItsLayoutAndReadingReleasesTheKeys)
{
    Pose base;
    base.translation = {1.0f, 2.0f, 3.0f};
    PositionController& c = attach(box(base));
    c.setLimits(4.0f, 5.0f, 6.0f);
    MemoryStream stream;
    // 48 + 12 + 96 + 32 = 188 bytes, where the smoother's 96 are a 24-byte head and three stages
    // of 24, and the reserved tail is eight 4-byte words.
    ASSERT_EQ(c.write(stream), 188);
    const std::vector<uint8_t> bytes = test::streamBytes(stream);
    ASSERT_EQ(bytes.size(), 188u);
    EXPECT_EQ(test::f32At(bytes, 0), 1.0f);
    EXPECT_EQ(test::f32At(bytes, 16), 1.0f);
    EXPECT_EQ(test::f32At(bytes, 36), 1.0f);
    EXPECT_EQ(test::f32At(bytes, 40), 2.0f);
    EXPECT_EQ(test::f32At(bytes, 44), 3.0f);
    EXPECT_EQ(test::f32At(bytes, 48), 4.0f);
    EXPECT_EQ(test::f32At(bytes, 56), 6.0f);
    EXPECT_EQ(test::u32At(bytes, 60 + 20), 3u) << "three smoothing stages";
    // Each stage begins with its own constant, 0.3, 0.4 and 0.5, so a wrong stage size or order
    // shows up here.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(test::f32At(bytes, 60 + 24 + size_t(i) * 24), 0.3f + float(i) * 0.1f, 1e-6f);
    for (size_t at = 156; at < 188; at += 4)
        EXPECT_EQ(test::u32At(bytes, at), 0u);

    PositionController& other = attach(box());
    // Held before the read on purpose: if reading kept the key state, the target would drift
    // during the second that follows.
    other.moveLeft(true);
    stream.setPosition(0);
    ASSERT_EQ(other.read(stream), 188);
    EXPECT_EQ(other.basePose(), base);
    EXPECT_EQ(other.limits(), (Vector3{4.0f, 5.0f, 6.0f}));
    run(other, 1.0);
    EXPECT_EQ(other.targetOffset().x, 0.0f) << "no key stays held after a read";
    // The cuts fall at nothing at all, one byte short of the base pose, right before the smoother,
    // inside its first stage and one byte short of the end. The last shows that the reserved tail
    // is required too.
    for (int32_t cut : {0, 47, 60, 100, 187}) {
        MemoryStream part;
        part.write(bytes.data(), cut);
        part.setPosition(0);
        EXPECT_LT(other.read(part), 0) << cut;
    }
}

} // namespace
} // namespace qm
