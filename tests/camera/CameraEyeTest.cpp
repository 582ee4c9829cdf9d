/*
 * Checks how CameraEye and CameraPoseSmoother turn a time and some state into a pose, and what
 * bytes they write to a stream. The eye is given its state first, then computePose is sampled at
 * rising times, since the height blend depends on the time passed in. The stream tests write an
 * object, rewind, and read the bytes into a fresh one. Both forms begin with the smoother's own
 * data, so every later field is found at an offset from its end.
 */
#include "camera/CameraEye.h"
#include "camera/CameraPoseSmoother.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm {
namespace {

// A controller whose eye height the test sets; it places the pose at its model's position.
class TestController final : public EyeController {
public:
    float eyeHeight() const override { return height; }
    // Adds to the translation instead of replacing it, so the x of 10 expected below comes from
    // at.
    void placeCameraPose(Pose& pose) const override { pose.translation = pose.translation + at; }

    float height = 1.6f;
    Vector3 at{10.0f, 0.0f, 0.0f};
};

float floatAt(const MemoryStream& stream, int32_t offset)
{
    // Copies the bytes because an offset in the stream need not be aligned for a float. Nothing
    // checks the range, so offset + 4 must lie within the written data.
    float v;
    std::memcpy(&v, stream.data() + offset, 4);
    return v;
}

TEST(CameraEye, HeightBlendsLinearlyToTheControllersInAFifthOfASecond)
{
    CameraEye eye;
    TestController controller;
    eye.resetHeight(1.0, controller.eyeHeight());
    Pose pose;
    eye.computePose(1.0, pose, &controller);
    EXPECT_FLOAT_EQ(pose.translation.y, 1.6f);
    EXPECT_FLOAT_EQ(pose.translation.x, 10.0f);
    controller.height = 1.0f; // crouching
    eye.computePose(2.0, pose, &controller);
    EXPECT_FLOAT_EQ(pose.translation.y, 1.6f); // the blend starts now
    struct Step {
        double time;
        float height;
    };
    // The blend began at 2.0 and lasts 0.2 s: at 2.05 a quarter is done, 1.6 - 0.25 * 0.6 = 1.45.
    // From 2.2 on the height stays at the target.
    for (const Step& s : {Step{2.05, 1.45f}, Step{2.1, 1.3f}, Step{2.15, 1.15f}, Step{2.2, 1.0f}, Step{3.0, 1.0f}}) {
        eye.computePose(s.time, pose, &controller);
        EXPECT_NEAR(pose.translation.y, s.height, 1e-4f) << s.time;
    }
    EXPECT_EQ(eye.heightStart, 0.0f);
}

TEST(CameraEye, WithoutAControllerTheEyeStaysInEyeSpaceAndPullsBackAlongZ)
{
    CameraEye eye;
    eye.resetHeight(0.0, std::nullopt);
    EXPECT_EQ(eye.height, 0.0f);
    EXPECT_EQ(eye.heightTo, 0.0f);
    Pose facing; // looking along -Z
    eye.reset(1.0, facing, std::nullopt);
    eye.offset = {0.0f, 0.5f, 0.0f};
    // With the identity rotation the offset gives y = 0.5 and the pull-back gives z = 2, backwards
    // from a view along -Z.
    eye.pullBack = 2.0f;
    Pose pose;
    eye.computePose(1.0, pose, nullptr);
    EXPECT_NEAR(pose.translation.x, 0.0f, 1e-5f);
    EXPECT_NEAR(pose.translation.y, 0.5f, 1e-5f);
    EXPECT_NEAR(pose.translation.z, 2.0f, 1e-5f);
}

// QuadSmooth form: start time (8), matrix (36), quaternion (16), stage count (4), then 32
// bytes per stage.
TEST(CameraEye, SaveFormFollowsTheSmootherWithOffsetPullBackAndHeights)
{
    CameraEye eye;
    eye.offset = {1.0f, 2.0f, 3.0f};
    eye.pullBack = 4.0f;
    eye.height = 5.0f;
    eye.heightFrom = 6.0f;
    eye.heightTo = 7.0f;
    eye.heightStart = 8.0f;
    eye.heightBlend = 0.25f;
    MemoryStream stream;
    // The fixed part is 8 + 36 + 16 + 4 = 64 bytes and the eye has three stages, so its own fields
    // start at 160.
    const int32_t smooth = 64 + 3 * 32;
    ASSERT_EQ(eye.write(stream), smooth + 12 + 4 + 20);
    const float expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 0.25f};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(floatAt(stream, smooth + 4 * i), expected[i]) << i;
    uint32_t stages;
    std::memcpy(&stages, stream.data() + 60, 4);
    EXPECT_EQ(stages, 3u);

    CameraEye copy;
    stream.setPosition(0);
    ASSERT_EQ(copy.read(stream), smooth + 36);
    EXPECT_EQ(copy.offset, eye.offset);
    EXPECT_EQ(copy.heightStart, 8.0f);
    EXPECT_EQ(copy.heightBlend, 0.25f);
    // The cuts fall inside the matrix (10), the offset (165) and the height fields (190); read
    // must return a negative value for each.
    for (int32_t cut : {10, smooth + 5, smooth + 30}) {
        MemoryStream shortStream(stream.data(), cut);
        CameraEye broken;
        EXPECT_LT(broken.read(shortStream), 0) << cut;
    }
}

TEST(CameraPoseSmoother, SettlesOnTheWaypointsViewSetBackByTheDistance)
{
    CameraPoseSmoother smoother;
    Pose waypoint; // a camera waypoint looks along its +Z, here world +X
    // The rows are the axes, so row 2, the waypoint's Z, is world +X.
    waypoint.rotation = Matrix3{{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}};
    waypoint.translation = {5.0f, 1.0f, 0.0f};
    smoother.setPose(1.0, waypoint);
    smoother.distance = 2.0f;
    Pose pose;
    smoother.computePose(1.0, pose);
    // The camera's -Z is the waypoint's view, so its Z axis is world -X; it stands 2 behind.
    EXPECT_NEAR(pose.rotation.row[2].x, -1.0f, 1e-5f);
    EXPECT_NEAR(pose.translation.x, 3.0f, 1e-5f);
    EXPECT_NEAR(pose.translation.y, 1.0f, 1e-5f);

    MemoryStream stream;
    // The smoother has four stages, one more than the eye, so the distance lies at 192 and the
    // position at 196 to 207.
    const int32_t smooth = 64 + 4 * 32;
    ASSERT_EQ(smoother.write(stream), smooth + 4 + 12);
    EXPECT_EQ(floatAt(stream, smooth), 2.0f);
    EXPECT_EQ(floatAt(stream, smooth + 4), 5.0f);
    EXPECT_EQ(floatAt(stream, smooth + 12), 0.0f);
    CameraPoseSmoother copy;
    stream.setPosition(0);
    ASSERT_EQ(copy.read(stream), smooth + 16);
    EXPECT_EQ(copy.position, smoother.position);
    EXPECT_EQ(copy.distance, 2.0f);
}

} // namespace
} // namespace qm
