// The camera's portal walk frame after frame on one walk object: doors open and shut, the
// camera turns, steps, holds still, moves into another area or out of all of them. Each frame
// must show what a walk restored from the previous frame's save shows (it keeps nothing of the
// frame's work) and what the literal walk shows. Scenes: small graphs with portals of every
// size and place (tiny, empty, huge, holding the eye, behind it, far off), an area with 1 to
// 129 ways out, and rows of walls of wide windows whose sides take more ways than they keep.
#include <gtest/gtest.h>

#include "LiteralPortalWalk.h"
#include "PortalBlock.h"
#include "PortalViewpoint.h"
#include "PvsTestModel.h"
#include "core/stream/MemoryStream.h"
#include "scene/CameraVisibility.h"
#include "scene/pvs/ScenePvs.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm::test {
namespace {

class Draw {
public:
    explicit Draw(uint32_t seed) : random_(seed) {}
    float between(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random_); }
    int32_t below(int32_t n) { return int32_t(random_() % uint32_t(n)); }
    bool chance(float p) { return between(0, 1) < p; }
    std::mt19937& engine() { return random_; }

    Vector3 direction()
    {
        for (;;) {
            const Vector3 v{between(-1, 1), between(-1, 1), between(-1, 1)};
            if (length(v) > 0.2f && length(v) <= 1.0f)
                return normalize(v);
        }
    }

private:
    std::mt19937 random_;
};

Vector3 withinBounds(const Vector3& v)
{
    const auto c = [](float f) { return std::clamp(f, -1e6f, 1e6f); };
    return {c(v.x), c(v.y), c(v.z)};
}

struct Scene {
    ScenePvs pvs;
    PortalViewpoint camera;
    std::vector<std::unique_ptr<PvsModel>> doors;
    Vector3 eye{};
    Vector3 forward{1, 0, 0};
    bool literalAffordable = true;

    void look() { camera.place(lookingAlong(eye, forward)); }
};

// Now and then empty, a speck or huge.
float halfExtent(Draw& draw)
{
    switch (draw.below(10)) {
    case 0:
        return 0.0f;
    case 1:
        return draw.between(0, 1e-5f);
    case 2:
        return draw.between(100, 1e5f);
    default:
        return draw.between(0.01f, 4);
    }
}

Pose portalPose(Draw& draw, const Scene& s)
{
    Pose pose;
    if (draw.chance(0.3f))
        pose = lookingAlong({}, draw.direction());
    Vector3 centre;
    switch (draw.below(10)) {
    case 0: // holds the eye
        centre = s.eye;
        break;
    case 1: // the eye in the plane of a square portal's opening
        pose = Pose{};
        pose.translation = s.eye + Vector3{0, draw.between(-3, 3), draw.between(-3, 3)};
        return pose;
    case 2: // behind the eye
        centre = s.eye - s.forward * draw.between(0.5f, 5);
        break;
    case 3: // far off
        centre = s.eye + draw.direction() * draw.between(1e3f, 1e6f);
        break;
    default:
        centre = s.eye + s.forward * draw.between(0.2f, 30) +
                 Vector3{draw.between(-4, 4), draw.between(-4, 4), draw.between(-4, 4)};
    }
    pose.translation = withinBounds(centre);
    return pose;
}

// Doors, blocked lists, stray, repeated and negative entries in the areas' portal lists.
void roughen(Draw& draw, Scene& s, float blockChance, float doorChance)
{
    const auto portalCount = int32_t(s.pvs.portals.size());
    const auto areaCount = int32_t(s.pvs.areas.size());
    for (auto& portal : s.pvs.portals) {
        if (draw.chance(blockChance))
            portal->blockedPortals.push_back(draw.below(portalCount));
        if (draw.chance(blockChance))
            portal->blockedAreas.push_back(draw.below(areaCount));
        if (draw.chance(doorChance)) {
            portal->door.name = "door" + std::to_string(s.doors.size());
            s.doors.push_back(std::make_unique<PvsModel>(portal->door.name, std::vector<Vector3>{{100, 100, 100}}));
            s.doors.back()->animating = draw.chance(0.6f);
        }
    }
    for (auto& area : s.pvs.areas) {
        std::vector<int32_t>& list = area->portals;
        if (portalCount > 0 && draw.chance(0.1f))
            list.push_back(draw.below(portalCount));
        if (!list.empty() && draw.chance(0.1f))
            list.push_back(list[size_t(draw.below(int32_t(list.size())))]);
        if (draw.chance(0.1f))
            list.insert(list.begin() + draw.below(int32_t(list.size()) + 1), -1);
        if (draw.chance(0.5f))
            std::shuffle(list.begin(), list.end(), draw.engine());
    }
    for (auto& door : s.doors)
        s.pvs.registerObject(*door);
}

// Up to seven areas, some holding the eye, and up to nine portals of any size and place;
// the eye now and then far from the origin.
void smallGraph(Draw& draw, Scene& s)
{
    PortalBlock block(s.pvs);
    if (draw.chance(0.2f))
        s.eye = {draw.between(-1e6f, 1e6f), draw.between(-1e6f, 1e6f), draw.between(-1e6f, 1e6f)};
    s.forward = draw.chance(0.5f) ? Vector3{1, 0, 0} : draw.direction();
    const int32_t areaCount = 1 + draw.below(7);
    for (int32_t a = 0; a < areaCount; ++a) {
        const bool holdsEye = a == 0 || draw.chance(0.2f);
        block.addArea(s.eye + Vector3{holdsEye ? draw.between(-0.5f, 0.5f) : 5000.0f + 10.0f * float(a), 0, 0},
                      {1, 1, 1});
    }
    for (int32_t n = draw.below(10); n > 0; --n) {
        int32_t a = draw.below(areaCount), b = draw.chance(0.08f) ? -1 : draw.below(areaCount);
        if (draw.chance(0.5f))
            std::swap(a, b);
        const Vector3 extents{draw.chance(0.7f) ? draw.between(0, 0.2f) : halfExtent(draw), halfExtent(draw),
                              halfExtent(draw)};
        block.addPortalAt(a, b, portalPose(draw, s), extents);
    }
    roughen(draw, s, 0.1f, 0.25f);
}

// The eye's area opens through n windows, n about a mask word or two, each into a room whose
// second window opens on one hall.
void fan(Draw& draw, Scene& s)
{
    static const int32_t kWays[] = {1, 2, 3, 4, 5, 63, 64, 65, 127, 128, 129};
    const int32_t rooms = kWays[draw.below(int32_t(std::size(kWays)))];
    PortalBlock block(s.pvs);
    block.addArea({0, 0, 0}, {1, 1, 1});
    const int32_t hall = block.addArea({60, 0, 0}, {1, 1, 1});
    const int32_t last = block.addArea({80, 0, 0}, {1, 1, 1});
    const float spread = draw.chance(0.5f) ? 1.0f : 3.0f;
    for (int32_t r = 0; r < rooms; ++r) {
        const int32_t room = block.addArea({100.0f + float(r), 0, 0}, {0.4f, 0.4f, 0.4f});
        const float y = draw.between(-spread, spread), z = draw.between(-spread, spread);
        const float half = draw.chance(0.1f) ? 0.0f : draw.between(0.02f, 0.6f);
        const Vector3 first{2, y, z}, second{4, 2 * y, 2 * z};
        draw.chance(0.8f) ? block.addPortal(0, room, first, {0.02f, half, half})
                          : block.addPortal(room, 0, first, {0.02f, half, half});
        block.addPortal(room, draw.chance(0.03f) ? -1 : hall, second, {0.02f, 2 * half, 2 * half});
    }
    block.addPortal(hall, last, {10, 0, 0}, {0.05f, 8, 8});
    roughen(draw, s, 0.03f, 0.1f);
    s.forward = {1, draw.between(-0.3f, 0.3f), draw.between(-0.3f, 0.3f)};
}

// A row of areas with a wall of wide windows between each two: every choice of windows is a
// way to the end, and long rows give a side more ways than it keeps.
void rows(Draw& draw, Scene& s)
{
    PortalBlock block(s.pvs);
    const bool longRow = draw.chance(0.4f);
    const int32_t walls = longRow ? 4 + draw.below(5) : 2 + draw.below(4);
    const int32_t windows = longRow ? 3 + draw.below(4) : 1 + draw.below(3);
    block.addArea({0, 0, 0}, {1, 1, 1});
    for (int32_t wall = 0; wall < walls; ++wall) {
        const int32_t room = block.addArea({50, 0, 0}, {1, 1, 1});
        const float x = 2.0f + float(wall) * draw.between(0.3f, 2);
        for (int32_t w = 0; w < windows; ++w) {
            const Vector3 centre{x, draw.between(-0.5f, 0.5f), draw.between(-0.5f, 0.5f)};
            const Vector3 extents{draw.between(0.01f, 0.1f), draw.between(1, 3), draw.between(1, 3)};
            draw.chance(0.8f) ? block.addPortal(room - 1, room, centre, extents)
                              : block.addPortal(room, room - 1, centre, extents);
        }
        if (room >= 2 && draw.chance(0.2f))
            block.addPortal(room, room - 2, {x, 0, 0}, {0.05f, 2, 2});
    }
    roughen(draw, s, 0.05f, 0.15f);
    s.forward = {1, draw.between(-0.2f, 0.2f), draw.between(-0.2f, 0.2f)};
    s.literalAffordable = std::pow(double(windows), double(walls)) < 2000;
}

// Between frames: doors flip, and the camera holds still, turns, steps, or goes to another
// area's centre, now and then out of every area.
void nextFrame(Draw& draw, Scene& s)
{
    for (auto& door : s.doors)
        if (draw.chance(0.3f))
            door->animating = !door->animating;
    switch (draw.below(5)) {
    case 0:
        return;
    case 1:
        s.forward = normalize(s.forward + draw.direction() * 0.1f);
        break;
    case 2:
        s.eye = s.eye + draw.direction() * draw.between(0, 1.5f);
        break;
    case 3:
        s.eye = s.pvs.areas[size_t(draw.below(int32_t(s.pvs.areas.size())))]->boxes[0]->box().center;
        if (draw.chance(0.3f))
            s.eye = s.eye + Vector3{0, 5000, 0};
        break;
    default:
        s.forward = draw.direction();
    }
    s.look();
}

// The camera's calls of a frame, or the walk from all current areas at once.
void walkFrame(CameraVisibility& walk, bool fromEachArea)
{
    if (!fromEachArea) {
        walk.testPortals();
        return;
    }
    walk.resetLists();
    if (walk.updateAreas())
        for (int32_t area : std::vector<int32_t>(walk.currentAreas()))
            walk.walkFromArea(area);
}

std::vector<uint8_t> saved(const CameraVisibility& walk)
{
    MemoryStream stream;
    EXPECT_GT(walk.write(stream), 0);
    return {stream.data(), stream.data() + stream.size()};
}

bool within(const std::vector<bool>& some, const std::vector<bool>& all)
{
    for (size_t i = 0; i < some.size(); ++i)
        if (some[i] && !all[i])
            return false;
    return some.size() == all.size();
}

bool within(const std::vector<std::vector<int32_t>>& some, const std::vector<std::vector<int32_t>>& all)
{
    for (size_t i = 0; i < some.size(); ++i)
        if (!std::includes(all[i].begin(), all[i].end(), some[i].begin(), some[i].end()))
            return false;
    return some.size() == all.size();
}

TEST(PortalWalkFrames, EachFrameShowsWhatARestoredWalkAndTheLiteralWalkShow)
{
    Draw draw(20261219);
    int32_t frames = 0, literalFrames = 0, restoredRoutes = 0, widerThanLiteral = 0;
    for (int32_t n = 0; n < 150; ++n) {
        Scene s;
        const int32_t kind = draw.below(3);
        kind == 0 ? smallGraph(draw, s) : kind == 1 ? fan(draw, s) : rows(draw, s);
        s.look();
        CameraVisibility walk(s.camera, s.pvs);
        walk.resize();
        std::vector<uint8_t> before = saved(walk);
        for (int32_t f = 0, count = 2 + draw.below(4); f < count; ++f) {
            const std::string where = "case " + std::to_string(n) + " frame " + std::to_string(f);
            if (f > 0)
                nextFrame(draw, s);
            const bool fromEachArea = draw.chance(0.5f);
            walkFrame(walk, fromEachArea);
            CameraVisibility restored(s.camera, s.pvs);
            MemoryStream stream(static_cast<const void*>(before.data()), int32_t(before.size()));
            ASSERT_GT(restored.read(stream), 0) << where;
            walkFrame(restored, fromEachArea);
            before = saved(walk);
            ASSERT_EQ(before, saved(restored)) << where;
            ASSERT_EQ(walk.routesWalked(), restored.routesWalked()) << where;
            ++frames;
            restoredRoutes += walk.routesWalked() > 0 ? 1 : 0;
            if (!s.literalAffordable || walk.allVisible())
                continue;
            LiteralPortalWalk literal(s.camera, s.pvs);
            literal.walk(walk.currentAreas());
            ++literalFrames;
            const auto areas = visibleAreas(walk), portals = visiblePortals(walk);
            const auto lists = sortedSeenThrough(walk);
            // A side takes a bounded number of ways: past that the walk may show more.
            if (walk.routesWalked() < PortalRoutes::kRoutesPerSide) {
                ASSERT_EQ(areas, literal.areas) << where;
                ASSERT_EQ(portals, literal.portals) << where;
                ASSERT_EQ(lists, literal.seenThrough) << where;
            } else {
                ASSERT_TRUE(within(literal.areas, areas)) << where;
                ASSERT_TRUE(within(literal.portals, portals)) << where;
                ASSERT_TRUE(within(literal.seenThrough, lists)) << where;
                widerThanLiteral += areas != literal.areas || portals != literal.portals || lists != literal.seenThrough;
            }
        }
    }
    EXPECT_GT(literalFrames, frames / 2);
    EXPECT_GT(restoredRoutes, frames / 2);
    std::printf("frames %d, literal %d, with routes %d, wider %d\n", frames, literalFrames, restoredRoutes,
                widerThanLiteral);
}

} // namespace
} // namespace qm::test
