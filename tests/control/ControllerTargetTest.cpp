/*
 * Checks the goals a controller walks or turns to: waypoints named by a command, fixed poses and a
 * followed model. The targets put their questions to a TargetWorld, and the fixture installs a
 * fake one whose waypoints, model and grid a test sets before asking. computeGoal() and aim()
 * write into the pose passed in and report by their result, so tests often fill that pose
 * beforehand to see whether it was touched. The last tests compare the saved bytes of the target
 * types and read them back.
 */
#include "support/Bytes.h"
#include "control/ControllerTarget.h"
#include "control/ControllerTargetFollow.h"
#include "control/ControllerTargetPose.h"
#include "control/ControllerTargetWaypoint.h"
#include "control/TargetWorld.h"
#include "core/time/FrameTimeStep.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace qm {
namespace {

Pose at(float x, float y, float z)
{
    Pose p;
    p.translation = {x, y, z};
    return p;
}

// Waypoints by name, one followed model (id 7) and a grid that takes every place whose x is
// not negative.
class FakeWorld : public TargetWorld {
public:
    bool hasScene() const override { return scene; }
    // Linear search on squared distances. A negative best means that nothing matched yet, since 0
    // is a valid distance for a waypoint at the position itself. Without a match, out keeps its
    // old value.
    bool findNearestWaypoint(const char* prefix, const Vector3& position, Pose& out) override
    {
        prefixes.push_back(prefix);
        float best = -1.0f;
        for (const auto& [name, pose] : waypoints) {
            const Vector3 d = pose.translation - position;
            const float d2 = dot(d, d);
            if (name.starts_with(prefix) && (best < 0.0f || d2 < best)) {
                best = d2;
                out = pose;
            }
        }
        return best >= 0.0f;
    }
    bool findWaypoint(const char* name, Pose& out) override
    {
        // Recorded before the lookup, so a failed search shows up as well and tests can check
        // where a list stopped.
        searched.push_back(name);
        const auto it = waypoints.find(name);
        if (it == waypoints.end())
            return false;
        out = it->second;
        return true;
    }
    // Id 0 stands for no model.
    uint32_t findModel(const char* name) override { return std::string(name) == "hero" ? 7u : 0u; }
    bool modelPose(uint32_t id, Pose& out) override
    {
        if (id != 7)
            return false;
        out = hero;
        return true;
    }
    bool gridReady(uint32_t) override { return grid; }
    // The small tolerance keeps a point that should lie at x = 0 walkable when rounding puts it
    // slightly below.
    bool isOnPathGrid(uint32_t, Vector3& position) override { return position.x >= -1e-4f; }

    bool scene = true;
    bool grid = true;
    std::map<std::string, Pose> waypoints;
    std::vector<std::string> searched;
    std::vector<std::string> prefixes;
    Pose hero;
};

class ControllerTargetTest : public ::testing::Test {
protected:
    void SetUp() override { setTargetWorld(&world); }
    void TearDown() override { setTargetWorld(nullptr); }

    // Finds the exact text anywhere in the log, however many messages surround it.
    bool logged(const std::string& text) const
    {
        const auto all = log.texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    static FrameTimeStep step(double seconds)
    {
        FrameTimeStep s;
        s.game.step = seconds;
        return s;
    }

    test::LogCapture log;
    FakeWorld world;
};

// The action is split off only inside braces: "{door==open}" becomes "{door}" with action 1, while
// "door==open" stays whole with action 0. An unknown action is still cut from the text, but gives
// action 0 and one message.
TEST_F(ControllerTargetTest, CommandTextsSplitOffTheirAction)
{
    struct Case {
        const char* command;
        const char* text;
        int32_t action;
        bool refused;
    };
    for (const Case& c : {Case{"{door==open}", "{door}", 1, false}, Case{"{door==OPEN_DOOR}", "{door}", 13, false},
                          Case{"{door==dance}", "{door}", 0, true}, Case{"{==open}", "{}", 1, false},
                          Case{"door==open", "door==open", 0, false}, Case{"wp1, wp2;wp3", "wp1, wp2;wp3", 0, false}}) {
        // Comparing the log's size before and after proves that accepted commands log nothing.
        const size_t before = log.texts().size();
        ControllerTarget_WAYPOINT target(c.command);
        EXPECT_STREQ(target.getName(), c.text) << c.command;
        EXPECT_EQ(target.getAction(), c.action) << c.command;
        EXPECT_EQ(log.texts().size(), before + (c.refused ? 1u : 0u)) << c.command;
    }
    EXPECT_TRUE(logged("Invalid walk destination action value [{door==dance}]"));
    // A text of 600 letters is cut to 511, the longest a target keeps.
    EXPECT_EQ(std::string(ControllerTarget_WAYPOINT(std::string(600, 'w').c_str()).getName()).size(), 511u);
}

// The braces turn "{door}" into a search for the prefix "aim_door". The waypoint "door" lies
// closer, at 1, but does not carry the prefix, so the one at 3 wins.
TEST_F(ControllerTargetTest, BracedTargetGoesToTheNearestAimWaypointOnce)
{
    world.waypoints["aim_door_far"] = at(20.0f, 0.0f, 0.0f);
    world.waypoints["aim_door_near"] = at(3.0f, 0.0f, 0.0f);
    world.waypoints["door"] = at(1.0f, 0.0f, 0.0f);
    ControllerTarget_WAYPOINT target("{door==open}");
    Pose goal;
    const Pose own = at(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(target.computeGoal(step(0.1), goal, own, own, true));
    EXPECT_EQ(goal.translation, (Vector3{3.0f, 0.0f, 0.0f}));
    EXPECT_EQ(world.prefixes, std::vector<std::string>{"aim_door"});
    // A goal is given once. The second call must return false and leave this marker pose alone,
    // even with the same arguments.
    goal = at(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(target.computeGoal(step(0.1), goal, own, own, true));
    EXPECT_EQ(goal.translation, (Vector3{9.0f, 9.0f, 9.0f}));
}

// Commas, blanks and semicolons separate the names. Every name in the list is looked up before the
// nearest is chosen: the distances are 5, 2 and 4, so wp2 is taken.
TEST_F(ControllerTargetTest, ListTargetTakesTheNearestNamedWaypointWithinAHundred)
{
    world.waypoints["wp1"] = at(5.0f, 0.0f, 0.0f);
    world.waypoints["wp2"] = at(0.0f, 0.0f, 2.0f);
    world.waypoints["wp3"] = at(0.0f, 4.0f, 0.0f);
    world.waypoints["far"] = at(100.0f, 0.0f, 0.0f);
    const Pose own = at(0.0f, 0.0f, 0.0f);
    Pose goal;
    ControllerTarget_WAYPOINT list("wp1, wp2;wp3");
    EXPECT_TRUE(list.computeGoal(step(0.1), goal, own, own, true));
    EXPECT_EQ(goal.translation, (Vector3{0.0f, 0.0f, 2.0f}));
    EXPECT_EQ(world.searched, (std::vector<std::string>{"wp1", "wp2", "wp3"}));

    // The marker differs from the own pose, so the comparison below proves that the goal was
    // written. The limit is exclusive: exactly 100 already counts as too far, though the call
    // still returns true.
    goal = at(1.0f, 1.0f, 1.0f);
    ControllerTarget_WAYPOINT far("far");
    EXPECT_TRUE(far.computeGoal(step(0.1), goal, own, own, true));
    EXPECT_EQ(goal, own) << "100 away is out of reach: the goal stays the own pose";
}

// The search stops at the first name it can't find. wp3 would be nearer but is never looked up,
// and the goal keeps wp1, the best found until then. The call returns true all the same.
TEST_F(ControllerTargetTest, MissingWaypointDisablesTheTargetOnce)
{
    world.waypoints["wp1"] = at(5.0f, 0.0f, 0.0f);
    world.waypoints["wp3"] = at(1.0f, 0.0f, 0.0f);
    const Pose own = at(0.0f, 0.0f, 0.0f);
    Pose goal;
    ControllerTarget_WAYPOINT target("wp1\nmissing,wp3");
    EXPECT_TRUE(target.computeGoal(step(0.1), goal, own, own, true));
    EXPECT_EQ(goal.translation, (Vector3{5.0f, 0.0f, 0.0f}));
    EXPECT_EQ(world.searched, (std::vector<std::string>{"wp1", "missing"}));
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"Can't find target waypoint with name [wp1\nmissing,wp3]. Target DISABLED"});
    EXPECT_STREQ(target.getName(), "");

    // Without a scene the search logs its own message in addition to the one about the disabled
    // target.
    world.scene = false;
    ControllerTarget_WAYPOINT noScene("wp1");
    EXPECT_TRUE(noScene.computeGoal(step(0.1), goal, own, own, true));
    EXPECT_TRUE(logged("Can't search waypoints: Create scene first"));
    EXPECT_TRUE(logged("Can't find target waypoint with name [wp1]. Target DISABLED"));
}

TEST_F(ControllerTargetTest, AimPointKeepsTheOwnFacing)
{
    Pose own = at(0.0f, 0.0f, 0.0f);
    // Facing +z sets the own rotation apart from that of a fresh pose, so a copy can be told from
    // an untouched goal.
    own.rotation.row[0] = {0.0f, 0.0f, 1.0f};
    // The word has to match exactly: "aimPoints" must not copy the facing. In both cases aim()
    // returns false, so the rotation is the sole sign.
    for (const char* text : {"aimPoint", "aimPoints"}) {
        Pose goal;
        EXPECT_FALSE(ControllerTarget_WAYPOINT(text).aim(goal, own, true));
        EXPECT_EQ(goal.rotation == own.rotation, std::string(text) == "aimPoint") << text;
    }
}

// Follow 1.0, run 5.0: nothing within 3.6; at rest nothing under the run distance.
TEST_F(ControllerTargetTest, FollowTargetPlacesTheGoalOnTheCircleAroundItsObject)
{
    struct Case {
        float distance;
        bool refresh;
        bool goal;
    };
    // The two cases at 4.0 differ only in the refresh argument: with it the goal is held back
    // until the run distance, without it the goal comes. At 5.0 the goal is given, so that bound
    // is inclusive.
    for (const Case& c : {Case{3.6f, false, false}, Case{4.0f, true, false}, Case{4.0f, false, true},
                          Case{5.0f, true, true}, Case{8.0f, true, true}}) {
        // A new target for each case restarts the period, so the first step of one second can't
        // yield a goal and the second can.
        ControllerTarget_FOLLOW target("hero", 1.0f, 5.0f);
        world.hero = at(0.0f, 0.0f, 0.0f);
        const Pose own = at(-c.distance, 0.0f, 0.0f);
        const Pose current = own;
        Pose goal = own;
        EXPECT_FALSE(target.computeGoal(step(1.0), goal, own, current, c.refresh)) << "the period runs first";
        EXPECT_EQ(target.computeGoal(step(1.0), goal, own, current, c.refresh), c.goal) << c.distance;
        if (!c.goal)
            continue;
        EXPECT_NEAR(length(goal.translation - world.hero.translation), 1.0f, 1e-5f);
        // The follower stands on the negative side, where the closest point of the circle would be
        // (-1, 0, 0). The grid refuses it, so another place on the circle has to be found.
        EXPECT_GE(goal.translation.x, -1e-4f) << "only walkable places";
        EXPECT_NEAR(goal.rotation.row[0].x, 1.0f, 1e-5f) << "facing the object from the own position";
    }
}

TEST_F(ControllerTargetTest, FollowTargetWantsItsObjectAndAGrid)
{
    // The constructor looks the object up. A failure logs two messages and leaves id 0, but the
    // target can still be used and simply gives no goal.
    ControllerTarget_FOLLOW missing("ghost", 1.0f, 5.0f);
    EXPECT_EQ(missing.objectId(), 0u);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Can't find game object with name [ghost]",
                                                     "Expected object [ghost] for character target (follow mode)"}));
    const Pose own = at(-10.0f, 0.0f, 0.0f);
    Pose goal = own;
    bool running = true;
    EXPECT_FALSE(missing.checkFollowDistance(own, running));
    // This call's result is ignored: it only lets the period run, so that the next refusal comes
    // from the absent object and not from the timer.
    missing.computeGoal(step(5.0), goal, own, own, true);
    EXPECT_FALSE(missing.computeGoal(step(5.0), goal, own, own, true));
    world.grid = false;
    ControllerTarget_FOLLOW noGrid("hero", 1.0f, 5.0f);
    noGrid.computeGoal(step(5.0), goal, own, own, true);
    EXPECT_FALSE(noGrid.computeGoal(step(5.0), goal, own, own, true));
}

TEST_F(ControllerTargetTest, RunningStartsBeyondOneAndAHalfRunDistancesAndStopsWithinOne)
{
    ControllerTarget_FOLLOW target("hero", 1.0f, 5.0f);
    struct Case {
        float distance;
        bool running;
        bool after;
    };
    for (const Case& c : {Case{7.5f, false, false}, Case{7.6f, false, true}, Case{5.1f, true, true},
                          Case{5.0f, true, false}}) {
        bool running = c.running;
        EXPECT_TRUE(target.checkFollowDistance(at(c.distance, 0.0f, 0.0f), running));
        EXPECT_EQ(running, c.after) << c.distance;
    }
}

TEST_F(ControllerTargetTest, FollowAimTurnsOnlyWhenForcedOrWithinTheTurnTest)
{
    ControllerTarget_FOLLOW target("hero", 1.0f, 5.0f);
    world.hero = at(0.0f, 0.0f, 5.0f);
    Pose own = at(0.0f, 0.0f, 0.0f);
    own.rotation.row[0] = {0.0f, 0.0f, 1.0f};
    Pose goal;
    // An uneven starting direction makes any write to the goal visible, both in the refused and in
    // the forced turn.
    goal.rotation.row[0] = {0.5f, 0.0f, 0.5f};
    const Pose before = goal;
    EXPECT_FALSE(target.aim(goal, own, false)) << "the own facing lies along the direction to the object";
    EXPECT_EQ(goal, before);
    EXPECT_TRUE(target.aim(goal, own, true));
    EXPECT_EQ(goal.rotation.row[0], (Vector3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(goal.rotation.row[2], (Vector3{1.0f, 0.0f, 0.0f}));
    // With both at the same place the difference is zero and can't be made into a direction, so
    // even a forced turn is refused and the goal stays as it was.
    own = world.hero;
    goal = before;
    EXPECT_FALSE(target.aim(goal, own, true)) << "standing on the object gives no direction";
    EXPECT_EQ(goal, before);
}

// Type 0 stands for no target and returns null quietly, while an unknown type also logs a message.
// Types 1 to 4 must report the number they were created from, because that number is what the save
// record stores.
TEST_F(ControllerTargetTest, FactoryRefusesUnknownTypes)
{
    EXPECT_EQ(createControllerTarget(0), nullptr);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(createControllerTarget(9), nullptr);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Can't create INVALID controller type 9"});
    for (uint32_t type = 1; type <= 4; ++type)
        EXPECT_EQ(createControllerTarget(type)->getType(), type);
    const auto follow = createControllerTarget(ControllerTarget::FOLLOW);
    const auto& f = static_cast<const ControllerTarget_FOLLOW&>(*follow);
    EXPECT_EQ(f.followDistance(), 1.0f);
    EXPECT_EQ(f.runDistance(), 5.0f);
    EXPECT_EQ(f.timer(), -1.0);
}

// Fills a pose with twelve rising values, so that swapped or skipped fields show up in the saved
// bytes. numbered(1.0f) holds 1 to 9 in the rotation and 10 to 12 in the translation.
Pose numbered(float first)
{
    Pose p;
    // Walks the rotation as nine floats in a row, which relies on its three rows lying one after
    // another without padding.
    float* f = &p.rotation.row[0].x;
    for (int32_t i = 0; i < 9; ++i)
        f[i] = first + float(i);
    p.translation = {first + 9.0f, first + 10.0f, first + 11.0f};
    return p;
}

// Writes the bytes that numbered(first) must give, rotation first and then translation. Both
// helpers have to keep the same order.
test::Bytes& pose(test::Bytes& b, float first)
{
    for (int32_t i = 0; i < 12; ++i)
        b.f32(first + float(i));
    return b;
}

// The four target forms as the save game holds them: the type word, then the fields.
TEST_F(ControllerTargetTest, SaveFormsMatchTheirLayoutAndReadBack)
{
    auto world2 = std::make_unique<ControllerTarget_WORLD>();
    world2->pose = numbered(1.0f);
    auto local = std::make_unique<ControllerTarget_LOCAL>();
    local->objectId = 0x00ABCDEF;
    local->pose = numbered(20.0f);
    test::Bytes waypointBytes;
    // Type 1, the length and text of the name without its action, action 1 and a closing flag
    // byte: 4 + 2 + 6 + 4 + 1 = 17 bytes.
    waypointBytes.u32(1).u16(6).text("{door}").i32(1).u8(1);
    test::Bytes worldBytes;
    pose(worldBytes.u32(2), 1.0f);
    test::Bytes localBytes;
    pose(localBytes.u32(3).u32(0x00ABCDEF), 20.0f);
    test::Bytes followBytes;
    // "nobody" is not found, so the record holds object id 0 next to the two distances.
    followBytes.u32(4).u32(0).f32(2.0f).f32(6.0f);
    struct Case {
        std::unique_ptr<ControllerTarget> target;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<ControllerTarget_WAYPOINT>("{door==open}"), waypointBytes.data});
    cases.push_back({std::move(world2), worldBytes.data});
    cases.push_back({std::move(local), localBytes.data});
    cases.push_back({std::make_unique<ControllerTarget_FOLLOW>("nobody", 2.0f, 6.0f), followBytes.data});
    for (const Case& c : cases) {
        MemoryStream stream;
        EXPECT_EQ(writeControllerTarget(c.target.get(), stream), int32_t(c.bytes.size()));
        EXPECT_EQ(test::streamBytes(stream), c.bytes) << c.target->getType();
        stream.setPosition(0);
        std::unique_ptr<ControllerTarget> read;
        ASSERT_EQ(readControllerTarget(stream, read), int32_t(c.bytes.size()));
        // Writing the loaded target once more compares all saved fields without needing access to
        // them.
        MemoryStream again;
        writeControllerTarget(read.get(), again);
        EXPECT_EQ(test::streamBytes(again), c.bytes);
        // Starting at 4 keeps the type word whole, so each cut falls into the fields. The read
        // must fail and hand out no half-filled target.
        for (size_t cut = 4; cut < c.bytes.size(); ++cut) {
            MemoryStream part(c.bytes.data(), int32_t(cut));
            std::unique_ptr<ControllerTarget> partial;
            EXPECT_LT(readControllerTarget(part, partial), 0) << cut;
            EXPECT_EQ(partial, nullptr);
        }
    }
    MemoryStream none;
    // An absent target is saved as a type word of 0, the type for which the factory quietly
    // returns null.
    EXPECT_EQ(writeControllerTarget(nullptr, none), 4);
    EXPECT_EQ(test::streamBytes(none), std::vector<uint8_t>(4, 0));
}

TEST_F(ControllerTargetTest, ReadRefusesLongTextsAndRestartsTheFollowPeriod)
{
    test::Bytes longText;
    // One letter more than the 511 a target keeps. The record is refused and not shortened, unlike
    // a long command given to the constructor.
    longText.u32(1).u16(512).text(std::string(512, 'w')).i32(0).u8(1);
    MemoryStream stream = longText.stream();
    std::unique_ptr<ControllerTarget> read;
    EXPECT_LT(readControllerTarget(stream, read), 0);

    ControllerTarget_FOLLOW follow("hero", 1.0f, 5.0f);
    Pose goal;
    follow.computeGoal(step(0.5), goal, goal, goal, true);
    ASSERT_EQ(follow.timer(), 0.5);
    test::Bytes bytes;
    // read() is called on the target itself, so the type word is left out: the id and two
    // distances make 12 bytes. Loading sets the timer from 0.5 back to -1, and the period starts
    // anew.
    bytes.u32(7).f32(1.0f).f32(5.0f);
    MemoryStream fields = bytes.stream();
    ASSERT_EQ(follow.read(fields), 12);
    EXPECT_EQ(follow.timer(), -1.0);
}

} // namespace
} // namespace qm
