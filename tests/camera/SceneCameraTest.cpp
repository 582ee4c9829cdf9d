/*
 * Puts a scene camera through its public calls and checks field of view, projection, hotspot
 * events, the pose in each mode, effects, mirror view and save form. The fixture owns the scene
 * and a context, and the camera is given a pointer to that context. A test sets context fields
 * such as mode, layer or playing, then calls update or setFov, and then looks at the camera. The
 * context also records what the camera sends back, as event names and a clip plane, while the log
 * capture keeps its messages.
 */
#include "CameraTestContext.h"
#include "camera/SceneCamera.h"
#include "core/config/IniCategory.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/util/CameraModeTable.h"
#include "core/volume/IntersectionSphere.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace qm {
namespace {

using test::CameraTestContext;
using test::LogCapture;

FrameTimeStep at(double time)
{
    FrameTimeStep step;
    step.real.time = step.game.time = step.world.time = time;
    return step;
}

Pose placed(const Vector3& position)
{
    Pose pose;
    pose.translation = position;
    return pose;
}

size_t count(const std::vector<std::string>& texts, const std::string& text)
{
    return size_t(std::count(texts.begin(), texts.end(), text));
}

int32_t visibilitySize(SceneCamera& camera)
{
    MemoryStream stream;
    return camera.visibility().write(stream);
}

// The repository is made current once the members exist and is withdrawn before they are
// destroyed. Members go in reverse order: the camera first, while the scene and context it points
// to still stand, and the log last.
class SceneCameraTest : public ::testing::Test {
protected:
    SceneCameraTest() { ObjectRepository::setCurrent(&repository); }
    ~SceneCameraTest() override { ObjectRepository::setCurrent(nullptr); }

    // A camera at (0, 0, 10) looking down minus z, 90 degrees across: x scale 1, y 1.25.
    SceneCamera& framed()
    {
        camera = std::make_unique<SceneCamera>(scene, "main", &context);
        camera->reset(90.0f);
        camera->setPose(placed({0.0f, 0.0f, 10.0f}));
        return *camera;
    }

    LogCapture log;
    ObjectRepository repository;
    Scene scene{"yard"};
    CameraTestContext context;
    std::unique_ptr<SceneCamera> camera;
};

TEST_F(SceneCameraTest, FieldOfViewComesFromTheSettingsAndLogsOnlyChanges)
{
    SceneCamera defaults(scene, "a", &context);
    // The height follows from the width through the 1.25 scale ratio: tan(30) / 1.25 = 0.4619, an
    // angle of 24.79 degrees, doubled 49.58. For a width of 75 it is tan(37.5) / 1.25 = 0.6139,
    // giving 63.09.
    EXPECT_EQ(count(log.texts(), "Setup scene camera to FOVw=60.00, FOVh=49.58"), 1u);
    EXPECT_FLOAT_EQ(defaults.yScale(), 1.25f * defaults.xScale());
    // A value of -1 asks for the setting, here still the default 60, and the 60 given outright is
    // the same angle, so neither call adds a message.
    defaults.reset(-1.0f);
    defaults.setFov(0.0, 60.0f);
    EXPECT_EQ(count(log.texts(), "Setup scene camera to FOVw=60.00, FOVh=49.58"), 1u);

    context.config.category("camera").variable("fov").setString("75");
    defaults.setFov(0.0, -1.0f);
    EXPECT_EQ(count(log.texts(), "Setup scene camera to FOVw=75.00, FOVh=63.09"), 1u);
    // During command playback (mode 11) "camera_fov" counts, "fov" without it.
    context.playing = true;
    defaults.setFov(0.0, -1.0f);
    EXPECT_EQ(defaults.fieldOfView(), 75.0f);
    context.config.category("camera").variable("camera_fov").setString("40");
    defaults.setFov(0.0, -1.0f);
    EXPECT_EQ(defaults.fieldOfView(), 40.0f);
    context.playing = false;
    context.mode = CAMERA_PLAYER;
    // The 10 first moves the angle away from 40, so the 40 below must have been read anew for
    // Player mode and is not left over from playback.
    defaults.setFov(0.0, 10.0f);
    defaults.setFov(0.0, -1.0f);
    EXPECT_EQ(defaults.fieldOfView(), 40.0f);
}

TEST_F(SceneCameraTest, ConstructionAndResetPlaceTheCameraAndItsVolumes)
{
    SceneCamera fresh(scene, "start", &context);
    const Pose pose = fresh.cameraPose();
    EXPECT_EQ(pose.translation, (Vector3{-20.0f, 0.0f, 0.0f}));
    EXPECT_EQ(pose.rotation.row[2], (Vector3{-1.0f, 0.0f, 0.0f})); // looking along +X
    EXPECT_STREQ(fresh.cameraName(), "start");
    EXPECT_EQ(fresh.actionLayer(), -1);
    const OrientedBox& box = fresh.viewBox().box();
    // The box reaches 1.8 each way along the view axis from a centre 1.7 ahead of the camera, that
    // is from 0.1 behind it to 3.5 in front.
    EXPECT_EQ(box.halfExtents, (Vector3{0.6f, 0.6f, 1.8f}));
    EXPECT_NEAR(box.center.x, -20.0f + 1.7f, 1e-5f);
    EXPECT_EQ(fresh.nearSphere().radius(), 0.2f);
    const std::string longName(300, 'n');
    SceneCamera named(scene, longName.c_str(), &context);
    EXPECT_EQ(std::strlen(named.cameraName()), 127u);
}

TEST_F(SceneCameraTest, PointsProjectOntoTheVirtualScreenAndBackAlongARay)
{
    SceneCamera& c = framed();
    struct Case {
        Vector3 point;
        float x;
        float y;
    };
    // The screen centre is (512, 384). At depth 10, x = 5 gives 5 / 10 of the half width, 512 +
    // 256 = 768, and y = 8 gives 8 * 1.25 / 10 = 1, the top edge at 0. Behind the camera the depth
    // is negative, which mirrors the point about the centre, and 20000 is added to both
    // coordinates: for (3, 4, 20), x moves by 3 / -10 of 512, or -153.6.
    for (const Case& k : {Case{{0, 0, 0}, 512.0f, 384.0f}, Case{{5, 0, 0}, 768.0f, 384.0f}, Case{{0, 8, 0}, 512.0f, 0.0f},
                          Case{{0, 0, 20}, 20512.0f, 20384.0f}, Case{{3, 4, 20}, 20000.0f + 512 - 153.6f, 20000.0f + 384 + 192}}) {
        const Vector3 p = c.projectToScreen(k.point);
        EXPECT_NEAR(p.x, k.x, 0.01f) << k.point.x << " " << k.point.y << " " << k.point.z;
        EXPECT_NEAR(p.y, k.y, 0.01f) << k.point.x << " " << k.point.y << " " << k.point.z;
    }
    // The camera plane itself lands off screen.
    const Vector3 plane = c.projectToScreen({2.0f, 1.0f, 10.0f});
    EXPECT_GT(plane.x, 1024.0f);
    EXPECT_GT(plane.y, 768.0f);

    Vector3 origin, direction;
    // screenToRay must undo projectToScreen: a point at an arbitrary distance along the ray, 7
    // here, has to land on the same screen position again.
    c.screenToRay(512.0f + 384.0f, 100.0f, origin, direction);
    EXPECT_EQ(origin, (Vector3{0.0f, 0.0f, 10.0f}));
    EXPECT_NEAR(length(direction), 1.0f, 1e-5f);
    const Vector3 back = c.projectToScreen(origin + direction * 7.0f);
    EXPECT_NEAR(back.x, 512.0f + 384.0f, 0.01f);
    EXPECT_NEAR(back.y, 100.0f, 0.01f);
}

TEST_F(SceneCameraTest, VolumesAreNearWithinTheFogEndAndSeenInTheFrustum)
{
    SceneCamera& c = framed();
    IntersectionSphere sphere;
    sphere.setMatrixAndSize(placed({0.0f, 0.0f, 0.0f}), 1.0f);
    EXPECT_TRUE(c.isWithinDistance(sphere));
    EXPECT_TRUE(c.inViewVolume(sphere));
    context.near = 8.0f; // 10 away, less the radius 1: not below 8
    EXPECT_FALSE(c.isWithinDistance(sphere));
    sphere.setMatrixAndSize(placed({0.0f, 0.0f, 20.0f}), 1.0f);
    EXPECT_FALSE(c.inViewVolume(sphere));
    IntersectionFrustum other;
    EXPECT_TRUE(c.isWithinDistance(other));
}

TEST_F(SceneCameraTest, HotspotChangesFireOutThenOverAndOnlyWithCursorTests)
{
    SceneCamera& c = framed();
    context.mode = CAMERA_2D;
    context.layer = 2;
    c.update(at(1.0));
    EXPECT_EQ(context.events, (std::vector<std::string>{"onActionLayerOver"}));
    context.events.clear();
    context.layer = 5;
    c.update(at(1.1));
    // Out comes before Over, so the old layer is left before the new one is entered; comparing
    // whole vectors checks the order as well as the names.
    EXPECT_EQ(context.events, (std::vector<std::string>{"onActionLayerOut", "onActionLayerOver"}));
    EXPECT_EQ(c.actionLayer(), 5);
    context.events.clear();
    context.layer = -1;
    c.update(at(1.2));
    EXPECT_EQ(context.events, (std::vector<std::string>{"onActionLayerOut"}));
    EXPECT_EQ(c.actionLayer(), -1);
    // Game mode tests no hotspots.
    context.events.clear();
    context.mode = CAMERA_GAME;
    context.layer = 3;
    c.update(at(1.3));
    EXPECT_TRUE(context.events.empty());
}

TEST_F(SceneCameraTest, EveryModeTakesItsPoseFromItsSource)
{
    SceneCamera& c = framed();
    context.free.resetAt(3.0f, 0.0f);
    context.eye.offset = {0.0f, 7.0f, 0.0f};
    context.smoother.setPose(0.0, placed({5.0f, 1.0f, 0.0f}));
    context.sprite = placed({9.0f, 9.0f, 9.0f});
    const Vector3 own{1.0f, 2.0f, 3.0f};
    const Vector3 free{0.0f, 0.0f, -3.0f};
    // 3d without waypoints or character: the default flyer behind the origin, pulled back by 1.
    const Vector3 flyer{0.0f, 0.0f, 2.5f};
    // Player with nothing playing keeps the pose.
    const Vector3 expected[CAMERA_MODE_COUNT] = {free, {0, 7, 0}, {0, 7, 0}, {0, 7, 0}, {5, 1, 0}, own,
                                                 own,  own,       free,      {9, 9, 9}, flyer,     own};
    for (int32_t mode = 0; mode < CAMERA_MODE_COUNT; ++mode) {
        const CameraModeRow* row = cameraModeRow(mode);
        ASSERT_NE(row, nullptr);
        context.mode = mode;
        // The pose is put back before each mode, so a mode that keeps the pose is told apart from
        // one that inherits the last mode's result.
        c.setPose(placed(own));
        c.update(at(2.0 + mode));
        const Vector3 p = c.cameraPose().translation;
        EXPECT_NEAR(length(p - expected[mode]), 0.0f, 1e-4f) << row->name;
        EXPECT_EQ(row->showsScene, mode != CAMERA_STILLFRAME) << row->name;
    }
    EXPECT_EQ(cameraModeRow(12), nullptr);
    EXPECT_EQ(cameraModeRow(-1), nullptr);
    EXPECT_EQ(count(log.texts(), "INVALID CAMERA BLENDER STATE: STACK IS EMPTY AT UPDATE START"), 1u);
    // While commands play every mode is Player.
    context.mode = CAMERA_GAME;
    context.playing = true;
    c.setPose(placed(own));
    c.update(at(20.0));
    EXPECT_EQ(c.cameraPose().translation, own);
}

TEST_F(SceneCameraTest, EffectsAreChosenByNameAndCrazyMovesTheProjection)
{
    SceneCamera& c = framed();
    const Matrix4 plain = c.projection();
    // An unknown name is refused whole: the call returns false, logs the possible names, sends a
    // trace event and leaves the effect as it was.
    EXPECT_FALSE(c.setEffect("wobble"));
    const auto texts = log.texts();
    EXPECT_EQ(count(texts, "Can't set effect: invalid name: possible names is [none, crazy, ]"), 1u);
    EXPECT_EQ(context.events, (std::vector<std::string>{"trace"}));
    EXPECT_EQ(c.effect(), SceneCamera::kEffectNone);
    EXPECT_TRUE(c.setEffect("CRAZY"));
    context.mode = CAMERA_MOVIE;
    c.update(at(1.0));
    const Matrix4 crazy = c.projection();
    EXPECT_NE(crazy, plain);
    // At time 1 the entries are 0.1 * cos(4) = -0.0654 and 2 / (0.95 + 0.05 * sin(2.1)) = 2 /
    // 0.9932 = 2.0138.
    EXPECT_FLOAT_EQ(crazy.m[0][1], float(0.1 * std::cos(4.0)));
    EXPECT_FLOAT_EQ(crazy.m[0][0], float(2.0 / (1.0 * (0.95 + 0.05 * std::sin(2.1)))));
    // Points are multiplied as row vectors, so this entry makes w = -z; the effect has to leave it
    // alone or the perspective divide breaks.
    EXPECT_EQ(crazy.m[2][3], -1.0f);
    c.update(at(2.0));
    EXPECT_NE(c.projection(), crazy);
    EXPECT_TRUE(c.setEffect("None"));
    c.update(at(3.0));
    EXPECT_EQ(c.projection(), plain);
}

TEST_F(SceneCameraTest, MirrorViewReflectsInTheWaterAndSetsTheClipPlane)
{
    SceneCamera& c = framed();
    Pose tilted;
    const float s = std::sqrt(0.5f);
    tilted.rotation = Matrix3{{{1, 0, 0}, {0, s, -s}, {0, s, s}}}; // looking down at 45 degrees
    tilted.translation = {1.0f, 3.0f, 5.0f};
    c.setPose(tilted);
    Pose saved;
    // The point on the water, at height 1, and its upward normal have the same values here. The
    // old pose is handed out through saved, and endMirrorView needs it to get back.
    c.buildFrustumPlanes({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, saved, 1.0);
    EXPECT_EQ(saved, tilted);
    const Pose mirrored = c.cameraPose();
    EXPECT_NEAR(mirrored.translation.y, -1.0f, 1e-6f);
    EXPECT_NEAR(mirrored.rotation.row[2].y, -s, 1e-6f); // now looking up at 45 degrees
    // A bare reflection would turn this to -s and leave a left-handed basis. The up row is
    // reversed once more, so its y stays s and the rows still form a rotation.
    EXPECT_NEAR(mirrored.rotation.row[1].y, s, 1e-6f);
    EXPECT_EQ(mirrored.rotation.row[0], (Vector3{1.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(context.clipPlane.has_value());
    // A point on the water lies on the clip-space plane.
    float clip[4] = {0, 0, 0, 0};
    const float point[4] = {3.0f, 1.0f, -2.0f, 1.0f};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            clip[j] += point[i] * c.viewProjection().m[i][j];
    float onPlane = 0.0f;
    for (int j = 0; j < 4; ++j)
        onPlane += clip[j] * (*context.clipPlane)[size_t(j)];
    EXPECT_NEAR(onPlane, 0.0f, 1e-3f);
    c.endMirrorView(saved, 1.0);
    EXPECT_EQ(c.cameraPose(), tilted);
    EXPECT_FALSE(context.clipPlane.has_value());
    EXPECT_EQ(context.clipCalls, 2);
}

// The save form: name 128, viewPose 48, pose 48, four matrices of 64, effect 4, the view
// box 112, near sphere 52 and frustum 284 in their own forms, then the two action ids and
// three floats, then the playback and controller records and the visibility lists.
TEST_F(SceneCameraTest, SaveFormHasItsFieldsAtTheirOffsets)
{
    // Effect, mode and one update come before writing, so the projection in the file is the crazy
    // one and can't pass for the default.
    SceneCamera& c = framed();
    c.setEffect("crazy");
    context.mode = CAMERA_MOVIE;
    c.update(at(1.0));
    MemoryStream stream;
    const int32_t written = c.write(stream);
    ASSERT_GT(written, 0);
    const uint8_t* bytes = stream.data();
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes), "main");
    auto f32 = [&](int32_t offset) {
        float v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    auto u32 = [&](int32_t offset) {
        uint32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    // A pose is nine rotation floats and then the translation, so z sits at 36 + 8 = 44. The view
    // pose is the inverse of the camera pose, hence -10 against 10.
    EXPECT_EQ(f32(128 + 44), -10.0f); // viewPose translation z
    EXPECT_EQ(f32(176 + 44), 10.0f);  // pose translation z
    EXPECT_EQ(f32(224 + 60), 1.0f);   // viewMatrix m33
    EXPECT_EQ(f32(288 + 56), 10.0f);  // worldMatrix m32
    EXPECT_EQ(f32(352), c.projection().m[0][0]);
    EXPECT_EQ(f32(416 + 60), c.viewProjection().m[3][3]);
    EXPECT_EQ(u32(480), 1u);
    const int32_t tail = 484 + 112 + 52 + 284;
    EXPECT_EQ(u32(tail), 0u);
    EXPECT_EQ(f32(tail + 8), 0.2f);
    EXPECT_EQ(f32(tail + 12), 1.8f);
    EXPECT_EQ(f32(tail + 16), 0.6f);
    // Command playback: both poses and no items; then the automatic cameras, whose first
    // type part holds the default ranges 1 and 100 after the 144 bytes of limits.
    const int32_t playback = tail + 20;
    EXPECT_EQ(f32(playback), 1.0f); // an idle stack's identity start pose
    EXPECT_EQ(u32(playback + 96), 0u);
    const int32_t automatic = playback + 100;
    EXPECT_EQ(u32(automatic), 0u);
    EXPECT_EQ(f32(automatic + 4 + 144), 1.0f);
    EXPECT_EQ(f32(automatic + 4 + 148), 100.0f);
    EXPECT_EQ(bytes[automatic + 404] | bytes[automatic + 405], 0); // no selection
    // The playback record takes 96 + 4 bytes, so automatic is 932 + 20 + 100 = 1052. After 1196
    // more bytes, at 2248, the visibility lists alone remain.
    EXPECT_EQ(written, automatic + 1196 + visibilitySize(c));

    // The projection in the file is not taken: the reader keeps its own until the next update.
    std::vector<uint8_t> copy(bytes, bytes + written);
    // This leaves no terminator in the 128 bytes, so the reader has to end the name itself at 127.
    std::memset(copy.data(), 'x', 128);
    const float junk = 99.0f;
    std::memcpy(copy.data() + 352, &junk, 4);
    MemoryStream in(copy.data(), int32_t(copy.size()));
    SceneCamera loaded(scene, "", &context);
    const Matrix4 before = loaded.projection();
    ASSERT_EQ(loaded.read(in), written);
    EXPECT_EQ(std::strlen(loaded.cameraName()), 127u);
    EXPECT_EQ(loaded.effect(), SceneCamera::kEffectCrazy);
    EXPECT_EQ(loaded.projection(), before);
    EXPECT_EQ(loaded.cameraPose(), c.cameraPose());
    loaded.update(at(1.0));
    EXPECT_FLOAT_EQ(loaded.projection().m[0][1], c.projection().m[0][1]);

    // The cuts give an empty stream, then end inside the name, right before the view box, inside
    // it and inside the first action id. Each must come back negative and not count as a shorter
    // but valid camera.
    for (int32_t cut : {0, 100, 484, 500, tail + 3}) {
        MemoryStream shortStream(bytes, cut);
        SceneCamera broken(scene, "", &context);
        EXPECT_LT(broken.read(shortStream), 0) << cut;
    }
}

} // namespace
} // namespace qm
