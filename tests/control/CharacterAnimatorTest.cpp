/*
 * Steps a character's animator frame by frame and checks the states it passes, where the model
 * ends up and which events are posted. A command sets a target; the states then lead from turning
 * through walking, approach and slide to DONE, with an action where the target asks for one, and a
 * short way skips some of them. frame() stands in for the physics body and carries the movement
 * from the encoder to the pose. Order matters inside a test: the command first, then its handlers,
 * then the frames. The "character" settings are shared beyond a single test.
 */
#include "GridMoverFixture.h"
#include "control/CharacterAnimator.h"
#include "control/CharacterSettings.h"
#include "control/MovementEncoder.h"
#include "pathfind/Grid.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace qm {
namespace {

using test::at;

class CharacterAnimatorTest : public test::GridMoverFixture {
protected:
    // One frame: the animator steps, then the gathered movement is put on the model as its
    // physics body would (root motion of `rootMotion` a frame while walking).
    void frame(Character& c, float rootMotion = 0.0f)
    {
        // The movement state is read before the update, so the root motion belongs to the
        // animation the last frame left playing. It reaches the encoder before the animator runs,
        // because the animator may cut it down; the other way round the approach could overshoot.
        // Clearing at the end keeps one frame's displacement from being applied again in the next.
        const int32_t movement = c.animState().value(AnimCtrlState::MOVEMENT);
        if (rootMotion > 0.0f && movement >= 2) {
            const float rotation[4] = {};
            c.move({rootMotion, 0.0f, 0.0f}, rotation);
        }
        c.animator().update(stepAt(time += 0.1, 0.1));
        MovementEncoder& e = c.encoder();
        lastMove = e.pending ? e.displacement : Vector3{};
        if (e.pending) {
            Pose p = c.model().pose();
            p.translation = p.translation + e.displacement;
            c.model().setWorldPose(p);
        }
        e.clear();
    }
    void runToEnd(Character& c, float rootMotion = 0.0f, int frames = 300)
    {
        // The frame limit lets a character that never reaches DONE fail the checks that follow
        // instead of hanging the run.
        for (int i = 0; i < frames && c.animator().state() != CharacterAnimator::DONE; ++i)
            frame(c, rootMotion);
    }

    Vector3 lastMove;
};

// Settings of the section "character" for one test; the defaults come back afterwards.
struct CharacterSettingsFor {
    // Reads a config that holds just this one key. The settings belong to no single character, so
    // the destructor reads an empty config to bring back the defaults, and it runs even when a
    // failed ASSERT leaves the test early.
    CharacterSettingsFor(const char* key, const char* value)
    {
        IniFile config;
        config.category("character").variable(key).setString(value);
        readCharacterSettings(config);
    }
    ~CharacterSettingsFor()
    {
        IniFile defaults;
        readCharacterSettings(defaults);
    }
};

TEST_F(CharacterAnimatorTest, AGoalWithinTheSkipDistanceIsNotWalkedTo)
{
    Character& c = character(box(at(2.5f, 1.5f)));
    waypoints.poses["wp1"] = at(2.7f, 1.5f);
    ASSERT_TRUE(c.go2waypoint("wp1"));
    c.setEvent("onmovedone", "done");
    c.setEvent("onbeforemovedone", "before");
    // A distance of 0.2 is within the skip distance, so turn and walk are left out and the first
    // frame already reports the arrival.
    frame(c);
    EXPECT_EQ(c.animator().state(), CharacterAnimator::ARRIVED);
    EXPECT_EQ(events.posted, std::vector<std::string>{"CharacterAnimator.onBeforeFinish: before box"});
    runToEnd(c);
    EXPECT_EQ(events.posted.back(), "CharacterAnimator.onFinished: done box");
    EXPECT_NEAR(c.model().pose().translation.x, 2.5f, 1e-5f) << "no step was taken";
    EXPECT_TRUE(c.isMoving()) << "the finished command's target is still held";
    // Finishing does not drop the target. Both stay and stop do, hence the second run that ends
    // with stop.
    c.stay();
    EXPECT_FALSE(c.isMoving());
    ASSERT_TRUE(c.go2waypoint("wp1"));
    runToEnd(c);
    EXPECT_TRUE(c.isMoving());
    c.stop();
    EXPECT_FALSE(c.isMoving());
}

TEST_F(CharacterAnimatorTest, HandlersSetBeforeTheCommandAreCleared)
{
    Character& c = character(box(at(2.5f, 1.5f)));
    waypoints.poses["wp1"] = at(2.7f, 1.5f);
    // This handler is set before the command, which clears it; that is why the other tests set
    // theirs afterwards.
    c.setEvent("onmovedone", "done");
    ASSERT_TRUE(c.go2waypoint("wp1"));
    runToEnd(c);
    EXPECT_TRUE(events.posted.empty());
}

TEST_F(CharacterAnimatorTest, AGoalBehindIsFirstTurnedToInPlace)
{
    Character& c = character(box(at(8.5f, 1.5f)));
    waypoints.poses["wp1"] = at(1.5f, 1.5f);
    ASSERT_TRUE(c.go2waypoint("wp1"));
    frame(c);
    EXPECT_EQ(c.animator().state(), CharacterAnimator::TURN);
    frame(c);
    EXPECT_EQ(c.getState("movement"), "rotate");
    const std::string side = c.getState("direction");
    // The goal is exactly behind, half a turn either way, so both sides are right.
    EXPECT_TRUE(side == "left" || side == "right") << side;
    EXPECT_NEAR(c.model().pose().translation.x, 8.5f, 1e-5f);
    int turns = 0;
    while (c.animator().state() == CharacterAnimator::TURN && ++turns < 50)
        frame(c);
    EXPECT_EQ(c.animator().state(), CharacterAnimator::WALK);
    EXPECT_EQ(c.getState("movement"), "walk");
    EXPECT_EQ(c.getState("direction"), "fw");
    const Vector3 facing = c.model().pose().rotation.row[0];
    // The goal lies along minus x, so the bound is -cos(30) = -0.866 plus 0.01 of slack. Turning
    // on the spot may end anywhere inside this angle.
    EXPECT_LT(facing.x, -std::cos(30.0f * 0.0174533f) + 0.01f) << "within 30 degrees of the goal";
}

// Root motion carries the character; the approach cuts it to what remains, so the walk ends
// on the spot with both events in order.
TEST_F(CharacterAnimatorTest, AWalkEndsOnTheSpotWithoutOvershooting)
{
    Character& c = character(box(at(1.5f, 1.5f)));
    // The end facing is plus z, a quarter turn from the walk along plus x, so the facing check
    // passes only if the character turns at the end.
    waypoints.poses["wp1"] = at(7.5f, 1.5f, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(c.go2waypoint("wp1"));
    c.setEvent("onmovedone", "done");
    c.setEvent("onbeforemovedone", "before");
    bool approached = false;
    for (int i = 0; i < 300 && c.animator().state() != CharacterAnimator::DONE; ++i) {
        frame(c, 0.3f);
        approached = approached || c.animator().state() == CharacterAnimator::APPROACH;
        // Checked in each frame, since an overshoot that is walked back would not show at the end.
        EXPECT_LT(c.model().pose().translation.x, 7.5f + 1e-3f) << "frame " << i;
    }
    EXPECT_TRUE(approached);
    EXPECT_EQ(c.animator().state(), CharacterAnimator::DONE);
    EXPECT_NEAR(c.model().pose().translation.x, 7.5f, 0.01f);
    EXPECT_NEAR(c.model().pose().translation.z, 1.5f, 0.01f);
    EXPECT_NEAR(c.model().pose().rotation.row[0].z, 1.0f, 1e-3f) << "turned to the end facing";
    EXPECT_EQ(events.posted, (std::vector<std::string>{"CharacterAnimator.onBeforeFinish: before box",
                                                       "CharacterAnimator.onFinished: done box"}));
    EXPECT_EQ(gridWorld.made.size(), 0u) << "the finished command gave its grid back";
}

// A character whose walk is done is not moving when it goes; one taken away mid-walk is
// stopped with the error.
TEST_F(CharacterAnimatorTest, OnlyACharacterStillWalkingIsStoppedWithAnErrorWhenItGoes)
{
    const std::string message = "Stop character [box] target before destructor call";
    Model& model = box(at(1.5f, 1.5f));
    waypoints.poses["far"] = at(7.5f, 1.5f, {0.0f, 0.0f, 1.0f});
    waypoints.poses["back"] = at(1.5f, 1.5f);
    Character& done = character(model);
    ASSERT_TRUE(done.go2waypoint("far"));
    runToEnd(done, 0.3f);
    ASSERT_EQ(done.animator().state(), CharacterAnimator::DONE);
    // Kind 0 takes the controller away, so the reference done is no longer valid after this line.
    ASSERT_TRUE(model.createController(0));
    const std::vector<std::string> afterDone = texts();
    EXPECT_EQ(std::count(afterDone.begin(), afterDone.end(), message), 0) << ::testing::PrintToString(afterDone);

    Character& walking = character(model);
    ASSERT_TRUE(walking.go2waypoint("back"));
    for (int i = 0; i < 20 && walking.animator().state() != CharacterAnimator::WALK; ++i)
        frame(walking, 0.3f);
    ASSERT_EQ(walking.animator().state(), CharacterAnimator::WALK);
    ASSERT_TRUE(model.createController(0));
    EXPECT_TRUE(loggedOnce(message)) << ::testing::PrintToString(texts());
}

// With 0.1 left and 0.3 of root motion the approach moves 0.1 (the hand-over to the slide
// is set nearer than that here).
TEST_F(CharacterAnimatorTest, TheApproachCutsTheRootMotionToWhatRemains)
{
    const CharacterSettingsFor close("distance_close", "0.05");
    Character& c = character(box(at(1.5f, 1.5f)));
    // From 1.5 to 7.6 is 6.1: twenty steps of 0.3 and 0.1 over. With the setting at 0.05 that rest
    // is still left to the approach.
    waypoints.poses["wp1"] = at(7.6f, 1.5f);
    ASSERT_TRUE(c.go2waypoint("wp1"));
    std::vector<float> steps;
    for (int i = 0; i < 100 && c.animator().state() != CharacterAnimator::DONE; ++i) {
        frame(c, 0.3f);
        if (c.animator().state() == CharacterAnimator::APPROACH)
            steps.push_back(length(lastMove));
    }
    ASSERT_GE(steps.size(), 2u);
    EXPECT_NEAR(steps[steps.size() - 2], 0.3f, 1e-4f);
    EXPECT_NEAR(steps.back(), 0.1f, 1e-4f);
    EXPECT_NEAR(c.model().pose().translation.x, 7.6f, 1e-4f);
}

// With a blend time of 0.5 the slide goes from where it began to the end point in equal
// parts over 0.5 s of state time, at the character's own height, and ends on the point.
TEST_F(CharacterAnimatorTest, TheFinalSlideCoversItsDistanceLinearlyInTheBlendTime)
{
    gridWorld.rules = &rules;
    Character& c = character(box(at(1.5f, 1.5f)));
    Pose end = at(7.6f, 1.5f);
    end.translation.y = 1.0f;
    waypoints.poses["wp1"] = end;
    ASSERT_TRUE(c.go2waypoint("wp1"));
    for (int i = 0; i < 100 && c.animator().state() != CharacterAnimator::SLIDE; ++i)
        frame(c, 0.3f);
    ASSERT_EQ(c.animator().state(), CharacterAnimator::SLIDE);
    ASSERT_FLOAT_EQ(c.animator().animState().blendTime(), 0.5f);
    const float start = c.model().pose().translation.x;
    // The walk stops 0.1 short, after twenty steps of 0.3, and the slide takes over there. No root
    // motion is fed in from here on, so what moves the character is the slide alone.
    EXPECT_NEAR(start, 7.5f, 1e-4f);
    std::vector<float> xs;
    while (c.animator().state() == CharacterAnimator::SLIDE && xs.size() < 20) {
        frame(c);
        xs.push_back(c.model().pose().translation.x);
        EXPECT_EQ(c.model().pose().translation.y, 0.0f);
    }
    ASSERT_EQ(xs.size(), 5u) << "0.5 s in steps of 0.1";
    // The 0.1 in five parts is 0.02 a frame: 7.52, 7.54 and so on up to 7.6.
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], start + (7.6f - start) * 0.2f * float(i + 1), 1e-4f) << i;
}

// The route going while walking (its Grid gone, or cut whole) stops the character where it
// is: no walk animation is left to carry it on.
TEST_F(CharacterAnimatorTest, ALostRouteStopsTheWalkInPlace)
{
    const std::pair<const char*, std::function<void(test::GridWorld&)>> cases[] = {
        {"grid gone", [](test::GridWorld& w) { w.made.clear(); }},
        {"route cut", [](test::GridWorld& w) { w.made.front()->release(); }},
    };
    for (const auto& [what, lose] : cases) {
        Character& c = character(box(at(1.5f, 1.5f)));
        waypoints.poses["wp1"] = at(9.5f, 1.5f);
        ASSERT_TRUE(c.go2waypoint("wp1"));
        for (int i = 0; i < 10 && c.getState("movement") != "walk"; ++i)
            frame(c, 0.3f);
        ASSERT_EQ(c.animator().state(), CharacterAnimator::WALK) << what;
        ASSERT_EQ(gridWorld.made.size(), 1u) << what;
        lose(gridWorld);
        frame(c, 0.3f);
        EXPECT_EQ(c.animator().state(), CharacterAnimator::DONE) << what;
        EXPECT_EQ(c.getState("movement"), "idle") << what;
        EXPECT_EQ(c.getState("direction"), "none") << what;
        EXPECT_EQ(c.getState("action"), "none") << what;
        c.stop();
        // The next case expects exactly one grid, so the one from this case is dropped first.
        gridWorld.made.clear();
    }
}

// A goal off the grid is walked as near as the grid goes, and the command reports done.
TEST_F(CharacterAnimatorTest, AnUnreachableGoalEndsAtTheBestCell)
{
    Character& c = character(box(at(1.5f, 1.5f)));
    waypoints.poses["wp1"] = at(20.5f, 1.5f);
    ASSERT_TRUE(c.go2waypoint("wp1"));
    c.setEvent("onmovedone", "done");
    runToEnd(c, 0.3f);
    EXPECT_EQ(c.animator().state(), CharacterAnimator::DONE);
    EXPECT_EQ(events.posted.back(), "CharacterAnimator.onFinished: done box");
    // The range from 10 to 12 leaves open which cell is chosen as the best one; the finished event
    // is the same as for a goal that is reached.
    EXPECT_GT(c.model().pose().translation.x, 10.0f);
    EXPECT_LT(c.model().pose().translation.x, 12.0f);
}

TEST_F(CharacterAnimatorTest, AnActionCompletesOnItsAnimationEvent)
{
    Character& c = character(box(at(2.5f, 1.5f)));
    waypoints.poses["aim_door1"] = at(2.6f, 1.5f);
    ASSERT_TRUE(c.go2waypoint("{door==open}"));
    c.setEvent("onactiondone", "acted");
    c.setEvent("onmovedone", "done");
    for (int i = 0; i < 20 && c.animator().state() != CharacterAnimator::ACTION; ++i)
        frame(c);
    ASSERT_EQ(c.animator().state(), CharacterAnimator::ACTION);
    EXPECT_EQ(c.getState("action"), "open");
    // An event that does not name the current action is refused. The right name matches whatever
    // its case and moves the state on to WAIT_ACTION, after which the same event finds no action
    // to end.
    EXPECT_FALSE(c.onAnimationEvent("dance"));
    EXPECT_TRUE(c.onAnimationEvent("OPEN"));
    EXPECT_EQ(c.animator().state(), CharacterAnimator::WAIT_ACTION);
    EXPECT_FALSE(c.onAnimationEvent("open")) << "only once";
    runToEnd(c);
    EXPECT_EQ(events.posted, (std::vector<std::string>{"CharacterAnimator.onBeforeFinish: acted box {door} open",
                                                       "CharacterAnimator.onFinished: done box"}));
}

TEST_F(CharacterAnimatorTest, TurnStepTakesTheShortWayAndKeepsFacingWithoutADirection)
{
    struct Case {
        float desired;
        float expected;
    };
    // Headings measured from -z; the facing is at heading 0.
    for (const Case k : {Case{0.5f, 0.5f}, Case{-3.5f, 2.7832f}, Case{3.5f, -2.7832f}, Case{-1.0f, -1.0f}}) {
        const Vector3 desired{std::sin(k.desired), 0.0f, -std::cos(k.desired)};
        Vector3 out;
        // The result is the whole signed angle, brought within half a turn: -3.5 + 6.2832 =
        // 2.7832, so the shorter way round is taken. The vector out is turned by no more than
        // speed * step = 1 * 0.1, which is 0.1 for that case even though 2.7832 is returned.
        EXPECT_NEAR(CharacterAnimator::turnStep(desired, {0.0f, 0.0f, -1.0f}, out, 1.0f, 0.1), k.expected, 1e-3f)
            << k.desired;
        EXPECT_NEAR(std::atan2(out.x, -out.z), std::clamp(k.expected, -0.1f, 0.1f), 1e-3f) << k.desired;
    }
    Vector3 out;
    // A target straight up has no heading on the ground, so the angle is 0 and the facing comes
    // back unchanged.
    EXPECT_EQ(CharacterAnimator::turnStep({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, out, 1.0f, 0.1), 0.0f);
    EXPECT_EQ(out, (Vector3{1.0f, 0.0f, 0.0f}));
}

TEST_F(CharacterAnimatorTest, CommandsLogWhenAskedAndRefuseOtherKinds)
{
    gridWorld.log = true;
    Character& c = character(box(at(2.5f, 1.5f)));
    EXPECT_TRUE(c.go2waypoint("wp1"));
    EXPECT_TRUE(logged("Controller[box]: go to [wp1]"));
    EXPECT_TRUE(c.stay());
    EXPECT_TRUE(logged("Controller[box]: go to [none]"));
    for (int32_t kind : {2, 3}) {
        EXPECT_FALSE(c.animator().go(kind, "wp1", 1.0f, 5.0f));
        EXPECT_EQ(log.records().back().text, "Invalid character animation go() function call.");
    }
}

// Without a grid object the command stands but never walks; the grid is asked for once.
TEST_F(CharacterAnimatorTest, AMissingGridIsAskedForOncePerCommand)
{
    gridWorld.withGrid = false;
    Character& c = character(box(at(2.5f, 1.5f)));
    waypoints.poses["wp1"] = at(6.5f, 1.5f);
    ASSERT_TRUE(c.go2waypoint("wp1"));
    for (int i = 0; i < 5; ++i)
        frame(c);
    // The missing grid is remembered for the whole command, five frames here, and forgotten when a
    // new one is given, which is why the count goes to 2 below.
    EXPECT_EQ(gridWorld.created, 1);
    EXPECT_EQ(c.animator().state(), CharacterAnimator::DONE);
    ASSERT_TRUE(c.go2waypoint("wp1"));
    frame(c);
    frame(c);
    EXPECT_EQ(gridWorld.created, 2);
}

// Re-aiming without a Grid turns to the character's own pose, then finishes in place.
TEST_F(CharacterAnimatorTest, AReaimWithoutAGridFacesItsOwnPose)
{
    Model& model = box(at(2.5f, 1.5f, {0.0f, 0.0f, 1.0f}));
    Character& c = character(model);
    test::Bytes b;
    // The animator's save form is written by hand to put it straight into REAIM, with a state time
    // of 0.5 and grid id 0.
    b.u32(CharacterAnimator::REAIM).u32(0).f64(0.5).u32(0).floats({0, 0, 0});
    b.u32(1).i32(1).i32(0).i32(0).i32(0).i32(1).u32(0);
    for (int i = 0; i < 5; ++i)
        b.i32(-2);
    b.zeros(40).u16(0);
    MemoryStream stream = b.stream();
    ASSERT_EQ(c.animator().read(stream), int32_t(b.size()));
    frame(c);
    EXPECT_EQ(c.animator().state(), CharacterAnimator::DONE);
    const Pose& pose = c.model().pose();
    EXPECT_EQ(pose.translation, (Vector3{2.5f, 0.0f, 1.5f}));
    EXPECT_NEAR(pose.rotation.row[0].z, 1.0f, 1e-5f);
}

// A saved grid id naming something else than a grid gives no grid.
TEST_F(CharacterAnimatorTest, ASavedIdOfAnotherKindIsNoGrid)
{
    Model& model = box(at(2.5f, 1.5f));
    Character& c = character(model);
    test::Bytes b;
    // State 4 is WALK. The number after the state time is the grid id, and it names the model, an
    // object that does exist but is not a grid.
    b.u32(4).u32(0).f64(0.5).u32(uint32_t(model.id())).floats({0, 0, 0});
    b.u32(1).i32(1).i32(0).i32(0).i32(0).i32(1).u32(0);
    for (int i = 0; i < 5; ++i)
        b.i32(-2);
    b.zeros(40).u16(0);
    MemoryStream stream = b.stream();
    ASSERT_EQ(c.animator().read(stream), int32_t(b.size()));
    // The id is kept as it was read; it is grid() that gives null for an object of another kind.
    EXPECT_EQ(c.animator().gridId(), uint32_t(model.id()));
    EXPECT_EQ(c.animator().grid(), nullptr);
    EXPECT_EQ(c.animator().state(), CharacterAnimator::WALK);
    EXPECT_EQ(c.animator().stateTime(), 0.5);
}

} // namespace
} // namespace qm
