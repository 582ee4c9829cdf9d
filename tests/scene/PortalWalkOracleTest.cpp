// The camera's portal walk against its literal form on random portal graphs: cycles,
// portals to nowhere, portals in view on every side, doors open and shut, blocked lists and
// stray entries in the areas' portal lists. Every area, portal and seenThrough list must
// match.
#include <gtest/gtest.h>

#include "LiteralPortalWalk.h"
#include "PortalBlock.h"
#include "PortalRooms.h"
#include "PortalViewpoint.h"
#include "PvsTestModel.h"
#include "scene/CameraVisibility.h"
#include "scene/pvs/ScenePvs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm::test {
namespace {

class Draw {
public:
    explicit Draw(uint32_t seed) : random_(seed) {}
    float between(float a, float b) { return a + (b - a) * float(random_() % 100001) / 100000.0f; }
    int32_t below(int32_t n) { return int32_t(random_() % uint32_t(n)); }
    bool chance(float p) { return between(0, 1) < p; }
    std::mt19937& engine() { return random_; }

private:
    std::mt19937 random_;
};

Vector3 randomDirection(Draw& draw)
{
    for (;;) {
        const Vector3 v{draw.between(-1, 1), draw.between(-1, 1), draw.between(-1, 1)};
        if (length(v) > 0.2f && length(v) <= 1.0f)
            return normalize(v);
    }
}

// A portal's pose: mostly square to the axes, sometimes turned any way.
Pose portalPose(Draw& draw, const Vector3& centre)
{
    Pose pose;
    if (draw.chance(0.15f))
        pose = lookingAlong({}, randomDirection(draw));
    pose.translation = centre;
    return pose;
}

// An area's portal list as a scene file may give it: now and then a portal not on the area's
// sides and a negative entry, and in any order.
void disorder(Draw& draw, std::vector<int32_t>& list, int32_t portalCount, float chance)
{
    if (draw.chance(chance))
        list.push_back(draw.below(portalCount));
    if (draw.chance(chance))
        list.insert(list.begin() + draw.below(int32_t(list.size()) + 1), -1);
    if (draw.chance(0.5f))
        std::shuffle(list.begin(), list.end(), draw.engine());
}

// The camera at the origin, turned by up to `yaw` and `pitch` from +x.
void lookAround(Draw& draw, PortalViewpoint& camera, float yaw, float pitch)
{
    const float y = draw.between(-yaw, yaw), p = draw.between(-pitch, pitch);
    camera.place(lookingAlong({}, {std::cos(y) * std::cos(p), std::sin(p), std::sin(y) * std::cos(p)}));
}

// One random scene: areas 0 (and sometimes 1) hold the eye at the origin, the others lie
// away from it; up to eight portals between them, most in front of the camera.
struct RandomScene {
    explicit RandomScene(Draw& draw);

    ScenePvs pvs;
    PortalViewpoint camera;
    std::vector<std::unique_ptr<PvsModel>> doors;
};

// A window in the wall after area `from`, most of them ahead of the camera.
Pose windowPose(Draw& draw, int32_t from)
{
    if (draw.chance(0.08f)) // one that holds the eye
        return portalPose(draw, {draw.between(-0.3f, 0.3f), draw.between(-0.3f, 0.3f), 0});
    const float depth = 1.5f + 2.5f * float(std::max(from, 0)) + draw.between(0, 2);
    return portalPose(draw, {draw.chance(0.1f) ? -depth : depth, draw.between(-1.5f, 1.5f), draw.between(-3, 3)});
}

RandomScene::RandomScene(Draw& draw)
{
    PortalBlock block(pvs);
    const int32_t areaCount = 2 + draw.below(4);
    block.addArea({0, 0, 0}, {1, 1, 1});
    for (int32_t a = 1; a < areaCount; ++a)
        block.addArea(a == 1 && draw.chance(0.25f) ? Vector3{0.5f, 0, 0} : Vector3{40.0f + 5.0f * float(a), 0, 0},
                      {1, 1, 1});
    // Walls of one or two windows, each wall leading one area further, or layers: walls of
    // up to four wide windows in one plane that all frame the camera's axis, so that ways
    // zigzag through a wall and every choice of windows reaches the last area. Then portals
    // back, across and to nowhere, eight portals at most.
    const bool layered = draw.chance(0.3f);
    const auto window = [&](int32_t a, int32_t b) {
        const Vector3 extents{draw.between(0.02f, 0.3f), draw.between(1, 4), draw.between(0.5f, 3)};
        if (draw.chance(0.5f))
            std::swap(a, b);
        block.addPortalAt(a, b, windowPose(draw, std::min(a, b)), extents);
    };
    const auto layer = [&](int32_t a, float depth) {
        const Vector3 centre{depth, draw.between(-0.4f, 0.4f), draw.between(-0.4f, 0.4f)};
        const Vector3 extents{draw.between(0.02f, 0.1f), draw.between(1.2f, 2.5f), draw.between(1.2f, 2.5f)};
        if (draw.chance(0.8f))
            block.addPortal(a, a + 1, centre, extents);
        else
            block.addPortal(a + 1, a, centre, extents);
    };
    for (int32_t a = 0; a + 1 < areaCount && pvs.portals.size() < 8; ++a) {
        const float depth = 1.5f + 2.5f * float(a);
        for (int32_t n = layered ? 2 + draw.below(3) : 1 + draw.below(2); n > 0 && pvs.portals.size() < 8; --n)
            layered ? layer(a, depth) : window(a, a + 1);
    }
    for (int32_t n = draw.below(4); n > 0 && pvs.portals.size() < 8; --n)
        window(draw.below(areaCount), draw.chance(0.1f) ? -1 : draw.below(areaCount));
    const auto portalCount = int32_t(pvs.portals.size());
    for (auto& portal : pvs.portals) {
        if (draw.chance(0.07f))
            portal->blockedPortals.push_back(draw.below(portalCount));
        if (draw.chance(0.07f))
            portal->blockedAreas.push_back(draw.below(areaCount));
        if (draw.chance(0.25f)) {
            portal->door.name = "door" + std::to_string(doors.size());
            doors.push_back(std::make_unique<PvsModel>(portal->door.name, std::vector<Vector3>{{100, 100, 100}}));
            doors.back()->animating = draw.chance(0.6f);
        }
    }
    for (auto& area : pvs.areas)
        disorder(draw, area->portals, portalCount, 0.15f);
    for (auto& door : doors)
        pvs.registerObject(*door);
    lookAround(draw, camera, 0.6f, 0.2f);
}

TEST(PortalWalkOracle, TheWalkSeesWhatEveryPathOfTheLiteralWalkSees)
{
    Draw draw(20261217);
    int32_t walked = 0, hidden = 0, deep = 0;
    for (int32_t n = 0; n < 4000; ++n) {
        RandomScene scene(draw);
        CameraVisibility walk(scene.camera, scene.pvs);
        walk.resize();
        if (!walk.testPortals())
            continue;
        if (n % 2) { // the camera's calls as the frame makes them: a walk from each area in turn
            walk.resetLists();
            walk.updateAreas();
            for (int32_t area : std::vector<int32_t>(walk.currentAreas()))
                walk.walkFromArea(area);
        }
        LiteralPortalWalk literal(scene.camera, scene.pvs);
        literal.walk(walk.currentAreas());
        ASSERT_EQ(visibleAreas(walk), literal.areas) << "case " << n;
        ASSERT_EQ(visiblePortals(walk), literal.portals) << "case " << n;
        ASSERT_EQ(sortedSeenThrough(walk), literal.seenThrough) << "case " << n;
        ++walked;
        hidden += std::count(literal.areas.begin(), literal.areas.end(), false) > 0 ? 1 : 0;
        deep += literal.longestPath >= 3 ? 1 : 0;
    }
    // Most cases walk, and both culled areas and paths of three portals or more are common.
    EXPECT_GT(walked, 3000);
    EXPECT_GT(hidden, walked / 5);
    EXPECT_GT(deep, walked / 4);
}

// Areas with more ways out than one word of the walk's masks holds: the camera's area opens
// through 66 to 140 small windows in a wall, each into a room of its own that opens through a
// second window in line with the eye into one hall; the windows overlap now and then, so
// that rooms show through their neighbours' windows, and the hall leads on to a last area.
// Doors, blocked lists, windows to nowhere, stray and negative entries as above.
struct WideScene {
    explicit WideScene(Draw& draw);

    ScenePvs pvs;
    PortalViewpoint camera;
    std::vector<std::unique_ptr<PvsModel>> doors;
};

WideScene::WideScene(Draw& draw)
{
    PortalBlock block(pvs);
    block.addArea({0, 0, 0}, {1, 1, 1});
    const int32_t hall = block.addArea({60, 0, 0}, {1, 1, 1});
    const int32_t last = block.addArea({80, 0, 0}, {1, 1, 1});
    const int32_t rooms = 66 + draw.below(75);
    for (int32_t r = 0; r < rooms; ++r) {
        const int32_t room = block.addArea({100.0f + float(r), 0, 0}, {0.4f, 0.4f, 0.4f});
        const float y = draw.between(-3, 3), z = draw.between(-3, 3), half = draw.between(0.05f, 0.4f);
        const Vector3 first{2, y, z}, second{4, 2 * y, 2 * z};
        draw.chance(0.8f) ? block.addPortal(0, room, first, {0.02f, half, half})
                          : block.addPortal(room, 0, first, {0.02f, half, half});
        block.addPortal(room, draw.chance(0.03f) ? -1 : hall, second, {0.02f, 2 * half, 2 * half});
    }
    block.addPortal(hall, last, {10, 0, 0}, {0.05f, 8, 8});
    const auto portalCount = int32_t(pvs.portals.size());
    for (auto& portal : pvs.portals) {
        if (draw.chance(0.03f))
            portal->blockedPortals.push_back(draw.below(portalCount));
        if (draw.chance(0.03f))
            portal->blockedAreas.push_back(draw.below(int32_t(pvs.areas.size())));
        if (draw.chance(0.1f)) {
            portal->door.name = "door" + std::to_string(doors.size());
            doors.push_back(std::make_unique<PvsModel>(portal->door.name, std::vector<Vector3>{{100, 100, 100}}));
            doors.back()->animating = draw.chance(0.6f);
        }
    }
    for (int32_t area : {0, hall})
        disorder(draw, pvs.areas[size_t(area)]->portals, portalCount, 0.3f);
    for (auto& door : doors)
        pvs.registerObject(*door);
    lookAround(draw, camera, 0.4f, 0.3f);
}

TEST(PortalWalkOracle, AreasWithMoreWaysOutThanAMaskWordSeeWhatTheLiteralWalkSees)
{
    Draw draw(20261218);
    int32_t throughHall = 0, hidden = 0;
    for (int32_t n = 0; n < 150; ++n) {
        WideScene scene(draw);
        CameraVisibility walk(scene.camera, scene.pvs);
        walk.resize();
        ASSERT_TRUE(walk.testPortals());
        LiteralPortalWalk literal(scene.camera, scene.pvs);
        literal.walk(walk.currentAreas());
        ASSERT_GT(scene.pvs.areas[0]->portals.size(), 64u);
        ASSERT_EQ(visibleAreas(walk), literal.areas) << "case " << n;
        ASSERT_EQ(visiblePortals(walk), literal.portals) << "case " << n;
        ASSERT_EQ(sortedSeenThrough(walk), literal.seenThrough) << "case " << n;
        throughHall += literal.longestPath >= 3 ? 1 : 0;
        hidden += std::count(literal.areas.begin(), literal.areas.end(), false) > 0 ? 1 : 0;
    }
    // Most cases walk through the hall and on, and leave rooms unseen.
    EXPECT_GT(throughHall, 100);
    EXPECT_GT(hidden, 100);
}

// Walls of two wide windows one after another: every choice of windows is a way into the
// last rooms, none covering another. The walk keeps a bounded number of them and still
// shows every room.
TEST(PortalWalkOracle, WaysPastWhatASideKeepsStillShowEveryRoomInBoundedWork)
{
    ScenePvs pvs;
    PortalBlock block(pvs);
    constexpr int32_t kWalls = 12;
    block.addArea({0, 0, 0}, {1, 1, 1});
    for (int32_t wall = 0; wall < kWalls; ++wall) {
        const int32_t room = block.addArea({50, 0, 0}, {1, 1, 1});
        const float x = 2.0f + float(wall);
        block.addPortal(room - 1, room, {x, 0, 0}, {0.05f, 3, 3});
        block.addPortal(room - 1, room, {x, 0, 0.1f}, {0.05f, 2.5f, 2.8f});
    }
    PortalViewpoint camera;
    CameraVisibility walk(camera, pvs);
    walk.resize();
    ASSERT_TRUE(walk.testPortals());
    LiteralPortalWalk literal(camera, pvs);
    literal.walk(walk.currentAreas());
    EXPECT_EQ(std::count(literal.areas.begin(), literal.areas.end(), true), kWalls + 1);
    EXPECT_EQ(visibleAreas(walk), literal.areas);
    EXPECT_EQ(visiblePortals(walk), literal.portals);
    EXPECT_GT(literal.steps, uint64_t(1) << kWalls);
    EXPECT_LE(walk.routesWalked(), pvs.portals.size() * 2 * (PortalRoutes::kRoutesPerSide + 1));
}

// The portal bench's floor of rooms: 200 doors and windows, the camera in a corner.
TEST(PortalWalkOracle, AFloorOfRoomsShowsWhatTheLiteralWalkShows)
{
    PortalRooms rooms(200);
    CameraVisibility walk(rooms.camera, rooms.pvs);
    walk.resize();
    ASSERT_TRUE(walk.testPortals());
    LiteralPortalWalk literal(rooms.camera, rooms.pvs);
    literal.walk(walk.currentAreas());
    EXPECT_EQ(rooms.pvs.portals.size(), 200u);
    EXPECT_GT(std::count(literal.areas.begin(), literal.areas.end(), true), 50);
    EXPECT_EQ(visibleAreas(walk), literal.areas);
    EXPECT_EQ(visiblePortals(walk), literal.portals);
    EXPECT_EQ(sortedSeenThrough(walk), literal.seenThrough);
}

} // namespace
} // namespace qm::test
