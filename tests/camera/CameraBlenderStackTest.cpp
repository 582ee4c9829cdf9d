#include "CameraShotFixture.h"
#include "core/stream/MemoryStream.h"
#include "objects/TestObjects.h"

#include <cstring>

namespace qm {
namespace {

using test::CameraShotFixture;
using test::distance;

using CameraBlenderStackTest = CameraShotFixture;

TEST_F(CameraBlenderStackTest, OneShotGlidesInHoldsAndHandsBackTheMode)
{
    addCamera("cam", {8.0f, 0.0f, 0.0f});
    ASSERT_TRUE(play("1 [2 cam]"));
    EXPECT_EQ(context.events, (std::vector<std::string>{"playing"}));
    runTo(0.5);
    EXPECT_LT(distance(position(), {4.0f, 0.0f, 0.0f}), 1e-4f);
    runTo(1.0);
    EXPECT_LT(distance(position(), {8.0f, 0.0f, 0.0f}), 1e-4f);
    runTo(2.875);
    EXPECT_TRUE(camera->blender().playing());
    EXPECT_TRUE(context.playing);
    // No fade-out without a successor: at 3 s the previous mode takes over at once.
    runTo(3.0);
    EXPECT_FALSE(camera->blender().playing());
    EXPECT_EQ(context.events, (std::vector<std::string>{"playing", "stopped"}));
    EXPECT_LT(distance(position(), {8.0f, 0.0f, 0.0f}), 1e-4f);
    EXPECT_TRUE(log->texts().empty());

    // An update of the empty stack is refused.
    Pose out;
    out.translation = {1.0f, 1.0f, 1.0f};
    FrameTimeStep step;
    EXPECT_FALSE(camera->blender().update(step, out));
    EXPECT_EQ(out.translation, (Vector3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(log->texts(), (std::vector<std::string>{"INVALID CAMERA BLENDER STATE: STACK IS EMPTY AT UPDATE START"}));
}

// "b" cuts without a glide and cross-fades a screenshot over the shot's blend time.
TEST_F(CameraBlenderStackTest, CutShotsCrossFadeFromAScreenshot)
{
    addCamera("a", {2.0f, 0.0f, 0.0f});
    addCamera("b", {0.0f, 5.0f, 0.0f});
    ASSERT_TRUE(play("1 [1 a] b1 [3 b]"));
    runTo(1.875);
    EXPECT_LT(distance(position(), {2.0f, 0.0f, 0.0f}), 1e-4f);
    EXPECT_TRUE(overlay.calls.empty());
    runTo(2.0);
    EXPECT_LT(distance(position(), {0.0f, 5.0f, 0.0f}), 1e-4f);
    ASSERT_EQ(overlay.calls, (std::vector<std::string>{"create camera_blend"}));
    const OverlayItemPlacement& frame = overlay.placements.at("camera_blend");
    EXPECT_EQ(frame.texture, "procScreenShot");
    EXPECT_EQ(frame.x, 0.0f);
    EXPECT_EQ(frame.y, 0.0f);
    EXPECT_EQ(frame.width, 1024.0f);
    EXPECT_EQ(frame.height, 768.0f);
    runTo(2.125);
    EXPECT_EQ(frame.color[3], 1.0f);
    runTo(2.25);
    // Colour 0.5 v and alpha v as the envelope fades out over one second.
    EXPECT_FLOAT_EQ(frame.color[3], 0.75f);
    EXPECT_FLOAT_EQ(frame.color[0], 0.375f);
    EXPECT_FLOAT_EQ(frame.color[2], 0.375f);
    runTo(3.0);
    EXPECT_EQ(overlay.calls, (std::vector<std::string>{"create camera_blend", "remove camera_blend"}));
    EXPECT_LT(distance(position(), {0.0f, 5.0f, 0.0f}), 1e-4f);
    runTo(6.0);
    EXPECT_FALSE(camera->blender().playing());
}

// A still frame of that name already shown leaves the fade without one, and it is not removed.
TEST_F(CameraBlenderStackTest, AScreenshotNameInUseIsLeftAlone)
{
    addCamera("a", {2.0f, 0.0f, 0.0f});
    overlay.createItem("camera_blend");
    ASSERT_TRUE(play("b0.5 [1 a]"));
    runTo(1.5);
    EXPECT_EQ(overlay.calls, (std::vector<std::string>{"create camera_blend"}));
    EXPECT_EQ(overlay.itemCount(), 1u);
    EXPECT_FALSE(camera->blender().playing());
}

TEST_F(CameraBlenderStackTest, FollowingShotsTrackTheTargetAndDotShotsKeepTheirFirstFrame)
{
    addCamera("cam", {0.0f, 0.0f, 10.0f});
    test::TestObject hero(GO_MODEL, "hero");
    hero.hasPose = true;
    context.objects.push_back(&hero);
    for (const char* text : {"[5 cam *hero:0]", "[5 .cam *hero:0]"}) {
        SCOPED_TRACE(text);
        hero.pose.translation = {0.0f, 0.0f, 0.0f};
        ASSERT_TRUE(play(text));
        runTo(now + 0.125);
        const Pose first = camera->cameraPose();
        EXPECT_LT(distance(first.rotation.row[2], {0.0f, 0.0f, 1.0f}), 1e-4f);
        hero.pose.translation = {10.0f, 0.0f, 0.0f};
        runTo(now + 0.125);
        const Vector3 z = camera->cameraPose().rotation.row[2];
        if (std::strchr(text, '.'))
            EXPECT_LT(distance(z, first.rotation.row[2]), 1e-4f);
        else
            EXPECT_LT(distance(z, normalize(Vector3{-10.0f, 0.0f, 10.0f})), 1e-4f);
        camera->blender().stop();
    }
}

// A new list starts from where the camera is, and its first shot glides from there.
TEST_F(CameraBlenderStackTest, ANewListStartsFromTheCurrentPose)
{
    addCamera("a", {8.0f, 0.0f, 0.0f});
    addCamera("b", {0.0f, 8.0f, 0.0f});
    ASSERT_TRUE(play("1 [5 a]"));
    runTo(0.5);
    const Vector3 halfway = position();
    EXPECT_LT(distance(halfway, {4.0f, 0.0f, 0.0f}), 1e-4f);
    ASSERT_TRUE(play("1 [5 b]"));
    EXPECT_EQ(camera->blender().startPose().translation, halfway);
    ASSERT_EQ(camera->blender().items().size(), 1u);
    runTo(1.0);
    EXPECT_LT(distance(position(), {2.0f, 4.0f, 0.0f}), 1e-4f);
    // Without a playback the stored mode's pose is the start.
    camera->blender().stop();
    camera->setPose(Pose{});
    ASSERT_TRUE(play("1 [5 b]"));
    EXPECT_EQ(camera->blender().startPose().translation, (Vector3{}));
}

// "!" leaves the gameplay cameras on the shot; the playback ends where it began.
TEST_F(CameraBlenderStackTest, PlayerShotsPutTheGameplayCamerasOnTheShot)
{
    addCamera("cam", {3.0f, 1.0f, 0.0f});
    ASSERT_TRUE(play("[!cam]"));
    runTo(0.25);
    EXPECT_EQ(context.free.targetPose.translation, (Vector3{3.0f, 1.0f, 0.0f}));
    EXPECT_EQ(context.smoother.position, (Vector3{3.0f, 1.0f, 0.0f}));
    EXPECT_EQ(camera->blender().startPose().translation, (Vector3{3.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(camera->blender().playing());
}

// An item whose camera is missing fails its evaluation and keeps its previous pose.
TEST_F(CameraBlenderStackTest, AFailedShotKeepsThePreviousPose)
{
    camera->setPose(Pose{{}, {1.0f, 2.0f, 3.0f}});
    ASSERT_TRUE(play("[1 nowhere]"));
    runTo(0.125);
    EXPECT_EQ(log->texts(), (std::vector<std::string>{"Can't find camera with name [nowhere]"}));
    EXPECT_LT(distance(position(), {1.0f, 2.0f, 3.0f}), 1e-5f);
    runTo(2.0);
    EXPECT_FALSE(camera->blender().playing());
    // A negative blend cannot start: nothing plays.
    EXPECT_FALSE(play("-1 [1 nowhere]"));
    EXPECT_FALSE(camera->blender().playing());
    EXPECT_FALSE(context.playing);
}

// Save form: startPose, currentPose, count, then per item alive, the fade's 96-byte image
// and name, reserved, the 720-byte command, the 81-byte envelope, rotation, position, aim
// and four poses.
TEST_F(CameraBlenderStackTest, SaveFormHasItsFieldsAtTheirOffsets)
{
    addCamera("cam", {0.0f, 0.0f, 4.0f});
    ASSERT_TRUE(play("b2 [3 cam]"));
    runTo(0.25);
    MemoryStream stream;
    const int32_t written = camera->blender().write(stream);
    constexpr int32_t kItem = 1 + 224 + 4 + 720 + 81 + 16 + 12 + 1 + 192;
    ASSERT_EQ(written, 48 + 48 + 4 + kItem);
    const uint8_t* b = stream.data();
    auto f32 = [&](int32_t at) {
        float v;
        std::memcpy(&v, b + at, 4);
        return v;
    };
    auto f64 = [&](int32_t at) {
        double v;
        std::memcpy(&v, b + at, 8);
        return v;
    };
    uint32_t count;
    std::memcpy(&count, b + 96, 4);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(f32(48 + 44), 4.0f); // currentPose position z
    const int32_t item = 100;
    EXPECT_EQ(b[item], 1);
    // The fade's image: value, active and padding, fade-in at 8, fade-out at 32, times at 56.
    EXPECT_EQ(b[item + 1 + 4], 1);
    EXPECT_EQ(b[item + 1 + 5] | b[item + 1 + 6] | b[item + 1 + 7], 0);
    EXPECT_EQ(f64(item + 1 + 8), -1.0);            // instant fade-in
    EXPECT_DOUBLE_EQ(f64(item + 1 + 32), 0.5);     // fade-out rate over 2 s
    EXPECT_EQ(f64(item + 1 + 72), 0.125);          // elapsed since the cut
    EXPECT_EQ(f32(item + 1 + 84), 1.0f);           // high
    EXPECT_STREQ(reinterpret_cast<const char*>(b + item + 97), "camera_blend");
    EXPECT_EQ(b[item + 225], 0);                   // reserved
    EXPECT_STREQ(reinterpret_cast<const char*>(b + item + 229 + 4), "cam");
    EXPECT_EQ(f32(item + 229 + 164), 2.0f);        // the command's blend
    EXPECT_EQ(f64(item + 949 + 61), 0.25);         // the envelope's elapsed
    EXPECT_EQ(f32(item + 949 + 81 + 16 + 8), 4.0f); // position z
    EXPECT_EQ(f32(item + 1059 + 48 + 44), 4.0f);   // basePose position z

    // Back again, byte for byte; an overlong still-frame name is cut at its last byte.
    SceneCamera other(scene, "other", &context);
    MemoryStream in(b, written);
    ASSERT_EQ(other.blender().read(in), written);
    MemoryStream again;
    ASSERT_EQ(other.blender().write(again), written);
    EXPECT_EQ(std::memcmp(again.data(), b, size_t(written)), 0);
    std::vector<uint8_t> copy(b, b + written);
    std::memset(copy.data() + item + 97, 'x', 128);
    MemoryStream overlong(copy.data(), written);
    ASSERT_EQ(other.blender().read(overlong), written);
    ASSERT_EQ(other.blender().items().size(), 1u);
    EXPECT_EQ(std::strlen(other.blender().items()[0].fade.name), 127u);

    for (int32_t cut : {0, 99, 103, written - 1}) {
        MemoryStream shortStream(b, cut);
        EXPECT_LT(other.blender().read(shortStream), 0) << cut;
        EXPECT_TRUE(other.blender().items().empty());
    }
    other.blender().stop();
}

} // namespace
} // namespace qm
