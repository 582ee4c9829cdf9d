#include "CameraShotFixture.h"
#include "core/config/IniCategory.h"
#include "core/config/IniFile.h"
#include "core/stream/MemoryStream.h"
#include "scene/waypoint/KzPose_Volume.h"

#include <cmath>
#include <cstring>

namespace qm {
namespace {

using test::distance;

// Automatic cameras over test waypoints: a main character standing at a point, zones as
// squares of 10 by 10 around their centre at height 0.
class CameraControllerSetTest : public test::CameraShotFixture {
protected:
    CameraControllerSetTest()
    {
        context.mode = CAMERA_3D;
        context.mask = "auto";
        standAt({1.0f, 0.5f, 2.0f});
    }
    ~CameraControllerSetTest() override { settle({}); }

    void settle(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        IniFile config;
        for (const auto& [key, value] : values)
            config.category("camera").variable(key).setString(value);
        readCameraSettings(config);
    }

    void addZone(const std::string& name, const Vector3& centre)
    {
        auto zone = std::make_unique<KzPose_Volume>();
        zone->name = name;
        zone->pose.translation = centre;
        for (const Vector3 corner : {Vector3{-5, 0, -5}, Vector3{5, 0, -5}, Vector3{5, 0, 5}, Vector3{-5, 0, 5}})
            zone->points.push_back(centre + corner);
        context.waypoints.push_back(std::move(zone));
        std::sort(context.waypoints.begin(), context.waypoints.end(),
                  [](const auto& a, const auto& b) { return a->name < b->name; });
    }

    // Facing +Z (the world pose's X axis, the heading pose's -Z), eyes 1.6 up.
    void standAt(const Vector3& position)
    {
        CameraSubject s;
        s.world.rotation = Matrix3{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
        s.world.translation = position;
        s.heading.rotation = Matrix3{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
        s.heading.translation = position;
        s.eyeHeight = 1.6f;
        context.subject = s;
    }

    Pose update()
    {
        Pose pose;
        now += 0.125;
        last = camera->controllers().update(pose, now);
        return pose;
    }

    CameraControllerSet& set() { return camera->controllers(); }

    bool last = false;
};

TEST_F(CameraControllerSetTest, TheNearestCameraOfTheZonesGroupWins)
{
    addZone("2d:hall#3", {});
    addCamera("2d>hall_a", {1.0f, 0.5f, 2.0f});
    addCamera("2d>hall_b", {4.0f, 0.5f, 6.0f});
    addCamera("2d>hall_c", {1.0f, 0.5f, -3.0f});
    addCamera("2d>hall_d.pair", {1.0f, 0.5f, 3.0f});
    addCamera("2d>other", {1.0f, 0.5f, 3.0f});
    update();
    EXPECT_TRUE(last);
    EXPECT_EQ(set().selection(), "2d>hall");
    EXPECT_EQ(set().candidateCount(), 4u);
    EXPECT_TRUE(set().flags() & CameraControllerSet::kInZone);
    // Distance 0 never wins among several, a pair never, equal distances keep the earlier.
    EXPECT_EQ(set().active().name, "2d>hall_b");
    EXPECT_TRUE(log->texts().empty());
}

TEST_F(CameraControllerSetTest, ALoneCandidateIsTakenWhateverItsKindAndDistance)
{
    addZone("2d:solo", {});
    addCamera("2d>solo.pair", {1.0f, 0.5f, 2.0f}, {1.0f, 0.0f, 0.0f});
    const Pose pose = update();
    EXPECT_EQ(set().active().name, "2d>solo.pair");
    EXPECT_EQ(set().kind(), CameraControllerSet::KIND_PAIR);
    // Used as fixed: its own pose, looking along its view direction.
    EXPECT_EQ(pose.translation, (Vector3{1.0f, 0.5f, 2.0f}));
    EXPECT_LT(distance(pose.rotation.row[2], {-1.0f, 0.0f, 0.0f}), 1e-5f);
}

// Leaving every zone keeps the selection; masks name further zone prefixes.
TEST_F(CameraControllerSetTest, ZonesAndMasksChooseTheGroup)
{
    addZone("2d:hall", {});
    addZone("2d+x:yard", {20.0f, 0.0f, 0.0f});
    addZone("2d+a:hall", {40.0f, 0.0f, 0.0f});
    addCamera("2d>hall.fixed", {1.0f, 1.0f, 1.0f});
    addCamera("2d>x:yard.fixed", {21.0f, 1.0f, 1.0f});
    addCamera("2d>a:hall.fixed", {41.0f, 1.0f, 1.0f});
    update();
    EXPECT_EQ(set().selection(), "2d>hall");
    standAt({100.0f, 0.5f, 0.0f});
    update();
    EXPECT_EQ(set().selection(), "2d>hall");
    EXPECT_FALSE(set().flags() & CameraControllerSet::kInZone);
    // "auto;x" takes both forms; "x" alone only its own; "a" the zone 2d+a:hall.
    struct Case {
        const char* mask;
        Vector3 at;
        const char* selection;
    };
    const Case cases[] = {
        {"auto;x", {21.0f, 0.5f, 2.0f}, "2d>x:yard"}, {"auto;x", {1.0f, 0.5f, 2.0f}, "2d>hall"},
        {"x", {41.0f, 0.5f, 2.0f}, "2d>hall"},      {"a", {41.0f, 0.5f, 2.0f}, "2d>a:hall"},
        {"x;;auto", {1.0f, 0.5f, 2.0f}, "2d>a:hall"},
    };
    for (const Case& c : cases) {
        context.mask = c.mask;
        standAt(c.at);
        update();
        EXPECT_EQ(set().selection(), c.selection) << c.mask;
    }
    EXPECT_EQ(set().active().name, "2d>a:hall.fixed");
    EXPECT_TRUE(log->texts().empty());
}

TEST_F(CameraControllerSetTest, OverlongGroupNamesLoseTheirPrefix)
{
    const std::string rest(126, 'g');
    addZone("2d:" + rest, {});
    update();
    EXPECT_EQ(set().zoneCameras(), (std::vector<std::string>{rest}));
    EXPECT_EQ(log->texts(), (std::vector<std::string>{"Can't add string to start : Out of pre-allocated buffer size"}));
}

// Without cameras the default flyer (scale 1) follows; a flyer named without "=" has
// scale 0 and still gives a finite pose; flyer_angle 0 keeps the eyes' height.
TEST_F(CameraControllerSetTest, FlyersFollowTheCharacter)
{
    settle({{"flyer_physics_test", "off"}});
    Pose pose = update();
    EXPECT_EQ(set().active().name, "flyer_camera");
    EXPECT_EQ(set().scale(), 1.0f);
    EXPECT_EQ(set().kind(), CameraControllerSet::KIND_FLYER);
    // Behind the character's facing (+Z) at flyer_max_distance, then pulled back.
    EXPECT_LT(pose.translation.z, 2.0f - 1.5f);
    EXPECT_NEAR(pose.rotation.row[2].z, -std::abs(pose.rotation.row[2].z), 1e-6f);

    addZone("2d:f", {});
    addCamera("2d>f.flyer", {0.0f, 0.5f, 3.0f});
    pose = update();
    EXPECT_EQ(set().active().name, "2d>f.flyer");
    EXPECT_EQ(set().scale(), 0.0f);
    for (const Vector3& row : pose.rotation.row)
        EXPECT_TRUE(std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z));
    EXPECT_EQ(pose.translation, (Vector3{1.0f, 2.1f, 2.0f}));
    for (int i = 0; i < 4; ++i)
        pose = update();
    EXPECT_TRUE(std::isfinite(pose.translation.x));
    EXPECT_NEAR(pose.translation.y, 2.1f, 1e-5f);
}

// With the physics test the flyer stays flyer_physics_offset in front of a wall between the
// character's eyes and the camera.
TEST_F(CameraControllerSetTest, FlyersKeepInFrontOfWalls)
{
    context.hasPhysics = true;
    context.occluder = 1.0f;
    const Pose pose = update();
    EXPECT_EQ(context.rayGroups, 129u);
    EXPECT_NEAR(distance(pose.translation, {1.0f, 2.1f, 2.0f}), 0.5f, 1e-4f);
}

TEST_F(CameraControllerSetTest, FlyerScaleComesAfterTheEqualsSign)
{
    settle({{"flyer_physics_test", "off"}, {"flyer_angle", "30"}});
    addZone("2d:f", {});
    addCamera("2d>f=2.flyer", {0.0f, 0.5f, 3.0f});
    const Pose pose = update();
    EXPECT_EQ(set().scale(), 2.0f);
    // Three units behind at the reset, raised by tan(30) of that, then pulled back by 2.
    EXPECT_GT(pose.translation.y, 2.1f + 3.0f * std::tan(0.5f));
    EXPECT_LT(pose.translation.z, 2.0f - 3.0f);
}

// A line camera slides along the segment to its ".pair" end and stays on it.
TEST_F(CameraControllerSetTest, LineCamerasSlideAlongTheirSegment)
{
    addZone("2d:l", {});
    addCamera("2d>l.line", {-10.0f, 0.5f, 5.0f}, {0.0f, 0.0f, -1.0f});
    addCamera("2d>l.pair", {10.0f, 0.5f, 5.0f}, {0.0f, 0.0f, -1.0f});
    standAt({4.0f, 0.5f, 0.0f});
    Pose pose = update();
    EXPECT_EQ(set().kind(), CameraControllerSet::KIND_LINE);
    EXPECT_LT(distance(pose.translation, {4.0f, 0.5f, 5.0f}), 1e-4f);
    EXPECT_LT(distance(pose.rotation.row[2], {0.0f, 0.0f, 1.0f}), 1e-4f);
    // Out of the zone the selection stays; past the line's end the camera stops there.
    standAt({25.0f, 0.5f, 2.0f});
    for (int i = 0; i < 400; ++i)
        pose = update();
    EXPECT_EQ(set().selection(), "2d>l");
    EXPECT_LT(distance(pose.translation, {10.0f, 0.5f, 5.0f}), 1e-4f);
}

TEST_F(CameraControllerSetTest, TheSceneCameraTakesTheAutomaticPoseInMode3d)
{
    addZone("2d:hall", {});
    addCamera("2d>hall.fixed", {1.0f, 2.0f, 3.0f});
    runTo(0.125);
    EXPECT_EQ(position(), (Vector3{1.0f, 2.0f, 3.0f}));
}

// Save form: flags, two type parts, the selection, three smoothers, previousPosition, the
// next selection, chosen index, distance, scale and kind, two more type parts.
TEST_F(CameraControllerSetTest, SaveFormHasItsFieldsAtTheirOffsets)
{
    addZone("2d:hall", {});
    addCamera("2d>hall", {1.0f, 2.0f, 3.0f});
    update();
    MemoryStream stream;
    const int32_t written = set().write(stream);
    const int32_t smoother = 24 + 4 * 24;
    ASSERT_EQ(written, 4 + 400 + 2 + 7 + 3 * smoother + 12 + 2 + 7 + 16 + 400);
    const uint8_t* b = stream.data();
    auto at = [&](int32_t offset, auto value) {
        std::memcpy(&value, b + offset, sizeof(value));
        return value;
    };
    EXPECT_EQ(at(0, uint32_t()), CameraControllerSet::kInZone);
    EXPECT_EQ(at(404, uint16_t()), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 406), 7), "2d>hall");
    const int32_t afterSmoothers = 413 + 3 * smoother;
    EXPECT_EQ(at(afterSmoothers + 12, uint16_t()), 7u);
    const int32_t chosen = afterSmoothers + 12 + 9;
    EXPECT_EQ(at(chosen, int32_t()), 0);
    EXPECT_EQ(at(chosen + 8, float()), 0.0f);
    EXPECT_EQ(at(chosen + 12, int32_t()), 0);
    // The chosen camera's type part: limits, the two ranges, pose2.
    EXPECT_EQ(at(chosen + 16 + 144, float()), 1.0f);
    EXPECT_EQ(at(chosen + 16 + 148, float()), 100.0f);

    SceneCamera other(scene, "other", &context);
    MemoryStream in(b, written);
    ASSERT_EQ(other.controllers().read(in), written);
    EXPECT_EQ(other.controllers().selection(), "2d>hall");
    MemoryStream again;
    ASSERT_EQ(other.controllers().write(again), written);
    // The smoothers' clocks restart on reading; everything else comes back as it was.
    EXPECT_EQ(std::memcmp(again.data(), b, 413), 0);
    EXPECT_EQ(std::memcmp(again.data() + afterSmoothers, b + afterSmoothers, size_t(written - afterSmoothers)), 0);
    // A selection over 127 characters fails the read.
    std::vector<uint8_t> copy(b, b + written);
    const uint16_t overlong = 128;
    std::memcpy(copy.data() + 404, &overlong, 2);
    MemoryStream bad(copy.data(), written);
    EXPECT_LT(other.controllers().read(bad), 0);
    for (int32_t cut : {3, 200, 405, written - 1}) {
        MemoryStream shortStream(b, cut);
        EXPECT_LT(other.controllers().read(shortStream), 0) << cut;
    }
}

} // namespace
} // namespace qm
