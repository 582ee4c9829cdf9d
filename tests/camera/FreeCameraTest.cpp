#include "camera/FreeCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

// A free camera at (0, 0, -3) looking along +Z (its pose's Z axis points back along -Z),
// initialised and settled at t = 10 with no input for more than a second.
class FreeCameraTest : public ::testing::Test {
protected:
    FreeCameraTest()
    {
        camera.resetAt(3.0f, 0.0f);
        camera.computePose(10.0, pose);
        camera.computePose(10.0, pose);
        start = pose.translation;
    }

    // Steps of 0.05 s from the time now; the unsmoothed position after them (the output
    // follows it one step later).
    Vector3 run(int steps, bool level = false)
    {
        for (int i = 0; i < steps; ++i) {
            now += 0.05;
            camera.computePose(now, pose, level);
        }
        return camera.rawPose.translation;
    }

    FreeCamera camera;
    Pose pose;
    Vector3 start;
    double now = 20.0;
};

TEST_F(FreeCameraTest, ResetAtPlacesTheCameraBehindTheOrigin)
{
    EXPECT_EQ(start, (Vector3{0.0f, 0.0f, -3.0f}));
    EXPECT_NEAR(pose.rotation.row[2].z, -1.0f, 1e-6f);
    EXPECT_NE(camera.flags & FreeCamera::kInitialised, 0u);
    EXPECT_NE(camera.flags & FreeCamera::kFreeFlight, 0u);
}

// Far from the last key the camera does not ease: each step moves speed x step.
TEST_F(FreeCameraTest, ForwardAndBackTogetherMoveAtAFifthOfTheSpeed)
{
    camera.computePose(now, pose);
    camera.setKeyState(FreeCamera::kForward, true, 0.0);
    Vector3 before = run(0);
    Vector3 after = run(4);
    EXPECT_NEAR(after.z - before.z, 8.0f * 0.2f, 1e-3f); // forward along +Z
    camera.setKeyState(FreeCamera::kBack, true, 0.0);
    before = after;
    after = run(4);
    EXPECT_NEAR(after.z - before.z, 0.2f * 8.0f * 0.2f, 1e-3f);
    camera.setKeyState(FreeCamera::kForward, false, 0.0);
    before = after;
    after = run(4);
    EXPECT_NEAR(after.z - before.z, -0.2f * 8.0f * 0.2f, 1e-3f);
    // Sidestepping stays slow after both are released, until a key event with neither held.
    camera.setKeyState(FreeCamera::kRight, true, 0.0);
    camera.setKeyState(FreeCamera::kBack, false, 0.0);
    before = after;
    after = run(4);
    EXPECT_NEAR(std::fabs(after.x - before.x), 0.2f * 8.0f * 0.2f, 1e-3f);
    camera.setKeyState(FreeCamera::kRight, false, 0.0);
    camera.setKeyState(FreeCamera::kRight, true, 0.0);
    before = after;
    after = run(4);
    EXPECT_NEAR(std::fabs(after.x - before.x), 8.0f * 0.2f, 1e-3f);
}

TEST_F(FreeCameraTest, PitchStopsAtTheLimitAndYawDoesNot)
{
    camera.computePose(now, pose);
    for (int i = 0; i < 5; ++i) {
        camera.addLookDelta(0.0f, 100.0f, 0.0);
        run(1);
    }
    EXPECT_NEAR(camera.pitch, -1.56, 1e-9);
    for (int i = 0; i < 5; ++i) {
        camera.addLookDelta(0.0f, -100.0f, 0.0);
        run(1);
    }
    EXPECT_NEAR(camera.pitch, 1.56, 1e-9);
    // A whole turn of yaw comes back to the start.
    const Vector3 x = pose.rotation.row[0];
    camera.addLookDelta(float(2.0 * M_PI * 100.0), 0.0f, 0.0);
    run(1);
    EXPECT_NEAR(pose.rotation.row[0].x, x.x, 1e-4f);
    EXPECT_NEAR(pose.rotation.row[0].z, x.z, 1e-4f);
    camera.addLookDelta(float(0.5 * M_PI * 100.0), 0.0f, 0.0);
    run(1);
    EXPECT_NEAR(std::fabs(pose.rotation.row[0].z), 1.0f, 1e-4f);
}

TEST_F(FreeCameraTest, TwoUpdatesAtOneTimeChangeNothingAndKeepTheInput)
{
    camera.computePose(now, pose);
    camera.addLookDelta(10.0f, 0.0f, now);
    camera.setKeyState(FreeCamera::kForward, true, now);
    const Pose before = pose;
    camera.computePose(now, pose);
    EXPECT_EQ(pose, before);
    EXPECT_EQ(camera.yawInput, 10.0f);
    camera.computePose(now + 0.05, pose);
    EXPECT_EQ(camera.yawInput, 0.0f);
    EXPECT_NE(pose, before);
}

TEST_F(FreeCameraTest, AStallCountsATenthOfASecond)
{
    camera.computePose(now, pose);
    camera.setKeyState(FreeCamera::kForward, true, 0.0);
    const Vector3 before = camera.rawPose.translation;
    camera.computePose(now + 5.0, pose);
    EXPECT_NEAR(camera.rawPose.translation.z - before.z, 8.0f * 0.1f, 1e-3f);
}

TEST_F(FreeCameraTest, EditorMovementKeepsTheHeightAndEditorFlyFollowsTheView)
{
    camera.computePose(now, pose);
    camera.addLookDelta(0.0f, -50.0f, 0.0); // look up by half a radian
    run(1);
    camera.setKeyState(FreeCamera::kForward, true, 0.0);
    for (bool level : {true, false}) {
        const Vector3 before = run(0);
        const Vector3 after = run(4, level);
        const float rise = std::fabs(after.y - before.y);
        EXPECT_NEAR(rise, level ? 0.0f : 8.0f * 0.2f * std::sin(0.5f), 1e-3f) << level;
        EXPECT_NEAR(length(after - before), 8.0f * 0.2f, 1e-3f) << level;
    }
}

TEST_F(FreeCameraTest, OrbitModePullsBackAlongZByTheDistance)
{
    camera.flags &= ~FreeCamera::kFreeFlight;
    camera.computePose(now, pose);
    EXPECT_NEAR(pose.translation.z, -3.0f - 3.0f, 1e-5f);
    camera.addZoomDelta(10.0f, 0.0); // 8 x 10 x 0.1 = 8 wheel units: 0.08 further
    run(1);
    EXPECT_NEAR(camera.distanceSmooth, 3.08, 1e-6);
}

} // namespace
} // namespace qm
