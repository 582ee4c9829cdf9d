/*
 * Exercises the trail of places a character has visited, with a scripted host in place of a scene.
 * update() asks the host for the character's position and its place on the grid, may add a point,
 * and refreshes distance, facing and range mark before sorting. findFreePose() then goes through
 * the marked points and asks the host whether a box there meets the character or the scene. Tests
 * steer this through the host's fields or by filling trail.points directly, and the last one
 * checks the stream layout byte by byte.
 */
#include <gtest/gtest.h>

#include "core/math/MathStream.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionOBBox.h"
#include "pathfind/SceneTrail.h"
#include "pathfind/TrailHost.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

namespace qm {
namespace {

// A main character at `character`, a grid that takes every place with x >= 0 (snapped to
// whole numbers), and boxes that are occupied when the test says so.
class FakeTrailHost : public TrailHost {
public:
    // The position is written even when the character is absent; the return value alone tells
    // whether it counts.
    bool mainCharacterPosition(Vector3& out) override
    {
        out = character;
        return present;
    }
    bool mainDialogPlaying() override { return dialog; }
    // position is both input and result: it is rounded in place when accepted and left alone when
    // refused.
    bool isOnPathGrid(Vector3& position) override
    {
        if (position.x < 0.0f)
            return false;
        position = {std::round(position.x), std::round(position.y), std::round(position.z)};
        return true;
    }
    bool meetsMainCharacter(const IntersectionOBBox& box) override
    {
        // Keeps the centres in the order of the calls, from which a test reads which points were
        // tried.
        tried.push_back(box.box().center);
        return box.intersects(*characterBox());
    }
    // An empty function means that nothing in the scene is in the way. The function is given the
    // box's centre, not the point on the ground.
    bool intersectScene(const IntersectionOBBox& box) override { return occupied && occupied(box.box().center); }

    std::unique_ptr<IntersectionOBBox> characterBox() const
    {
        auto volume = std::make_unique<IntersectionOBBox>();
        Pose pose;
        // The centre is 1.0 above the character, the same height at which the trail places its own
        // boxes.
        pose.translation = this->character + Vector3{0.0f, 1.0f, 0.0f};
        volume->setMatrixAndExtents(pose, {0.3f, 1.0f, 0.3f});
        return volume;
    }

    Vector3 character;
    bool present = true;
    bool dialog = false;
    std::function<bool(const Vector3&)> occupied;
    std::vector<Vector3> tried;
};

class SceneTrailTest : public ::testing::Test {
protected:
    // The trail owns the fake, and host is a plain pointer to it, assigned while trail is being
    // built and valid for as long as trail lives.
    SceneTrailTest() : trail(std::unique_ptr<TrailHost>(host = new FakeTrailHost)) {}

    FakeTrailHost* host;
    SceneTrail trail;
};

TEST_F(SceneTrailTest, StandingStillAddsNoPointAndHiddenCharactersNone)
{
    host->character = {2.0f, 0.0f, 2.0f};
    EXPECT_TRUE(trail.update(1.0));
    EXPECT_TRUE(trail.update(2.0));
    // The fake rounds 2.9 to 3, which is 1.0 from the first point at 2, and that adds nothing; the
    // next place, 4, is 2.0 away and does.
    host->character = {2.9f, 0.0f, 2.0f};
    EXPECT_TRUE(trail.update(3.0)) << "snapped onto the same cell";
    EXPECT_EQ(trail.points.size(), 1u);
    host->character = {4.0f, 0.0f, 2.0f};
    trail.update(4.0);
    EXPECT_EQ(trail.points.size(), 2u);
    host->character = {-4.0f, 0.0f, 2.0f};
    trail.update(5.0);
    EXPECT_EQ(trail.points.size(), 2u) << "off the grid";
    host->present = false;
    EXPECT_FALSE(trail.update(6.0));
}

TEST_F(SceneTrailTest, AtAHundredPointsTheOldestGoes)
{
    for (int32_t i = 0; i < 100; ++i) {
        TrailPoint p;
        // The oldest time sits in the middle of the list, so dropping the first or last entry
        // would not remove it. The points lie at z = 50, far from the character, so a new one is
        // due.
        p.time = i == 37 ? 0.5 : 10.0 + i;
        p.position = {float(i) * 2.0f, 0.0f, 50.0f};
        trail.points.push_back(p);
    }
    host->character = {0.0f, 0.0f, 0.0f};
    trail.update(500.0);
    ASSERT_EQ(trail.points.size(), 100u);
    for (const TrailPoint& p : trail.points)
        EXPECT_NE(p.time, 0.5);
    EXPECT_EQ(trail.points.front().time, 500.0) << "the new point is the nearest";
}

TEST_F(SceneTrailTest, PointsInRangeAreMarkedAndSortedNearestFirst)
{
    // Placed x units to the character's right, with distance 0 and the mark set, so update() has
    // to rewrite both.
    for (float x : {4.0f, 1.2f, 7.0f, 1.5f})
        trail.points.push_back({0.0, {}, {x - 10.0f, 0.0f, 0.0f}, 0.0f, 1, {}});
    host->character = {-10.0f, 0.0f, 0.0f};
    trail.update(1.0);
    ASSERT_EQ(trail.points.size(), 4u) << "the character stands off the grid";
    const float distances[] = {1.2f, 1.5f, 4.0f, 7.0f};
    // The lower bound is inclusive: -8.5 - (-10) is exactly 1.5 and is marked, while 1.2 is too
    // near and 7 too far.
    const uint8_t near[] = {0, 1, 1, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(trail.points[i].distance, distances[i], 1e-5f);
        EXPECT_EQ(trail.points[i].near, near[i]) << distances[i];
        EXPECT_NEAR(trail.points[i].rotation.row[0].x, -1.0f, 1e-6f) << "facing the character";
        EXPECT_EQ(trail.points[i].rotation.row[2], (Vector3{0.0f, 0.0f, -1.0f}));
    }
}

TEST_F(SceneTrailTest, FreePoseIsTheNearestFreeInRangePointUnraised)
{
    // Distances and marks are given by hand, as update() is not called here; the point at 1.2 is
    // the unmarked one.
    for (float x : {1.5f, 2.5f, 3.5f, 1.2f})
        trail.points.push_back({0.0, {}, {x, 0.0f, 0.0f}, x, uint8_t(x >= 1.5f ? 1 : 0), {}});
    host->character = {0.0f, 0.0f, 0.0f};
    // Rejects 1.5 and 2.5, so the third box tried, at 3.5, is the first free one.
    host->occupied = [](const Vector3& centre) { return centre.x < 3.0f; };
    Pose out;
    ASSERT_TRUE(trail.findFreePose(out));
    EXPECT_EQ(out.translation, (Vector3{3.5f, 0.0f, 0.0f}));
    ASSERT_EQ(host->tried.size(), 3u) << "points out of range are never tried";
    EXPECT_EQ(host->tried[0], (Vector3{1.5f, 1.0f, 0.0f})) << "boxes stand 1.0 higher";

    host->occupied = nullptr;
    // The marks do not change with the character, so 1.5 is still tried and now meets the
    // character's box; 2.5 is clear of it.
    host->character = {1.4f, 0.0f, 0.0f};
    ASSERT_TRUE(trail.findFreePose(out));
    EXPECT_EQ(out.translation, (Vector3{2.5f, 0.0f, 0.0f})) << "the character's own place is taken";
    host->occupied = [](const Vector3&) { return true; };
    EXPECT_FALSE(trail.findFreePose(out));
}

TEST_F(SceneTrailTest, LookAtFrameKeepsItsSideForAVerticalForward)
{
    Matrix3 frame;
    lookAtFrame({2.0f, 0.0f, 0.0f}, frame);
    EXPECT_EQ(frame.row[0], (Vector3{2.0f, 0.0f, 0.0f})) << "forward is not normalised";
    EXPECT_EQ(frame.row[1], (Vector3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(frame.row[2], (Vector3{0.0f, 0.0f, 1.0f}));
    // A forward along y has no cross product with the up axis to give a side. The frame is reused,
    // so row 2 enters this call holding the same side as above.
    lookAtFrame({0.0f, 1.0f, 0.0f}, frame);
    EXPECT_EQ(frame.row[2], (Vector3{0.0f, 0.0f, 1.0f}));
}

// u32 count, 64-byte points (time, rotation, position, distance, flag, three bytes), then
// the two distances' bits.
TEST_F(SceneTrailTest, StreamFormMatchesItsLayout)
{
    TrailPoint p;
    p.time = 2.5;
    p.rotation.row[0] = {0.0f, 0.0f, 1.0f};
    p.position = {1.0f, 2.0f, 3.0f};
    p.distance = 1.75f;
    p.near = 1;
    p.reserved[0] = 0xAB;
    trail.points = {p, p};
    trail.maximumDistance = 5.0f;
    MemoryStream stream;
    // 4 bytes of count, two points of 64 and two floats make 140.
    ASSERT_EQ(trail.write(stream), 4 + 2 * 64 + 8);
    const uint8_t* b = stream.data();
    auto f32 = [&](size_t at) {
        float v;
        std::memcpy(&v, b + at, 4);
        return v;
    };
    double time;
    // Skips the count and the first point, so this is the second point's time.
    std::memcpy(&time, b + 4 + 64, 8);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(time, 2.5);
    // Within a point the rotation starts at byte 8, after the time, and row 0's z is 8 bytes
    // further on. Its 36 bytes end at 44, where the position begins.
    EXPECT_EQ(f32(4 + 8 + 8), 1.0f) << "facing z";
    EXPECT_EQ(f32(4 + 44), 1.0f);
    EXPECT_EQ(f32(4 + 52), 3.0f);
    EXPECT_EQ(f32(4 + 56), 1.75f);
    EXPECT_EQ(b[4 + 60], 1);
    EXPECT_EQ(b[4 + 61], 0xAB);
    EXPECT_EQ(f32(132), 5.0f);
    // The test sets only maximumDistance, so this is the other distance's default.
    EXPECT_EQ(f32(136), 1.5f);

    SceneTrail read;
    stream.setPosition(0);
    ASSERT_EQ(read.read(stream), 140);
    ASSERT_EQ(read.points.size(), 2u);
    EXPECT_EQ(read.points[1].reserved[0], 0xAB);
    EXPECT_EQ(read.points[1].rotation, p.rotation);
    EXPECT_EQ(read.maximumDistance, 5.0f);
    // These end before the count, inside it, one byte short of the first point's end, and one byte
    // short of the whole.
    for (int32_t cut : {0, 3, 67, 139}) {
        MemoryStream part(stream.data(), cut);
        EXPECT_LT(read.read(part), 0) << cut;
    }
    std::vector<uint8_t> huge(stream.data(), stream.data() + 140);
    // Raises the count's top byte, making it 0x10000002. Times 64 that is 0x400000080, which cut
    // to 32 bits is 128, just the size of the two points present, so a size check in 32 bits would
    // let it pass.
    huge[3] = 0x10;
    MemoryStream tooMany(huge.data(), 140);
    EXPECT_LT(read.read(tooMany), 0);
}

} // namespace
} // namespace qm
