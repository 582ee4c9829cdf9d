/*
 * Steers a boat controller by keys, waypoint commands and saved bytes and checks the forces,
 * states and events it gives. The animator's update leaves a force in the drive; frame() notes it
 * and empties the drive, so the boat changes its position only when a test places the model.
 * Arrival is therefore arranged by where the waypoint or the model is put. The fixture's world,
 * with its grid, waypoints, rules and first-person flag, is shared state that a test sets up
 * before it steps.
 */
#include "GridMoverFixture.h"
#include "control/BoatAnimator.h"
#include "control/BoatControl.h"
#include "control/BoatDrive.h"
#include "script/ScriptRef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

class BoatControlTest : public test::GridMoverFixture {
protected:
    // The cast is to a reference, so a controller of another kind throws std::bad_cast here and
    // does not run on as a null pointer.
    BoatControl& boat(Model& model)
    {
        EXPECT_TRUE(model.createController(ModelController::BOAT));
        return dynamic_cast<BoatControl&>(*model.controller());
    }
    // The animator's step; the drive is looked at, then emptied as the physics body would.
    void frame(BoatControl& b)
    {
        b.animator().update(stepAt(time += 0.1, 0.1));
        forces.push_back(b.drive().force);
        b.drive().clear();
    }

    std::vector<Vector3> forces;
};

TEST_F(BoatControlTest, KeysTurnOrDriveWithoutDiagonals)
{
    struct Case {
        const char* name;
        std::function<void(BoatControl&)> keys;
        const char* direction;
        const char* movement;
        bool moving;
    };
    // The turning direction carries the opposite name of its key: right gives "left". Forward and
    // back together cancel, which leaves the side key to turn in place, while forward without back
    // wins over the side key and drives straight.
    const Case cases[] = {
        {"right alone", [](BoatControl& b) { b.moveRight(true); }, "left", "rotate", false},
        {"left alone", [](BoatControl& b) { b.moveLeft(true); }, "right", "rotate", false},
        {"forward, back and left", [](BoatControl& b) { b.moveForward(true); b.moveBack(true); b.moveLeft(true); },
         "right", "rotate", false},
        {"forward and left", [](BoatControl& b) { b.moveForward(true); b.moveLeft(true); }, "fw", "walk", true},
        {"back", [](BoatControl& b) { b.moveBack(true); }, "bk", "walk", true},
        {"nothing", [](BoatControl&) {}, "none", "idle", false},
    };
    for (const Case& k : cases) {
        BoatControl& b = boat(box());
        k.keys(b);
        EXPECT_EQ(b.getState("direction"), k.direction) << k.name;
        EXPECT_EQ(b.getState("movement"), k.movement) << k.name;
        EXPECT_EQ((b.keys() & MoverController::MOVING) != 0, k.moving) << k.name;
    }
}

TEST_F(BoatControlTest, FirstPersonTurnIsTheTurningSlotOverTheStep)
{
    BoatControl& b = boat(box());
    b.moveRight(true);
    b.drive().fpsStep(stepAt(1.0, 0.05));
    EXPECT_TRUE(b.drive().pending);
    // The right key turns negatively about y: -2 * 0.05 * 2 = -0.2 for this step.
    EXPECT_NEAR(b.drive().turn.y, -2.0f * 0.05f * 2.0f, 1e-6f);
    EXPECT_EQ(b.drive().force, (Vector3{})) << "turning gives no drive";
    b.setRun(true);
    // The direction is wiped while the run flag is already on, so the second setRun changes no
    // flag and must still work the direction out from the held key.
    b.animState().set(AnimCtrlState::DIRECTION, 0);
    b.setRun(true);
    EXPECT_TRUE(b.isRun());
    EXPECT_EQ(b.getState("direction"), "left") << "the second call derives the direction again";
    EXPECT_EQ(b.getState("stance"), "stand");
    EXPECT_EQ(b.getState("pose"), "");
    EXPECT_EQ(log.records().back().text, "Unsupported boat controller state value. Possible values is: [action, "
                                         "stance, movement, direction and look]");
}

// With no key held the view still steers: the boat's orientation follows the eye.
TEST_F(BoatControlTest, FirstPersonTurnsAStandingBoatWithTheView)
{
    BoatControl& b = boat(box());
    gridWorld.fps = true;
    gridWorld.look = {0.0f, 0.0f, 1.0f};
    b.drive().apply(stepAt(1.0, 0.05));
    Matrix3 rotation;
    b.getRotation(rotation);
    EXPECT_NEAR(rotation.row[0].z, 1.0f, 1e-5f);
    EXPECT_EQ(b.drive().force, (Vector3{}));
}

TEST_F(BoatControlTest, AGoalWithinTheSkipDistanceIsNotDrivenTo)
{
    BoatControl& b = boat(box(test::at(2.5f, 1.5f)));
    // The goal is only 0.2 away, so the first frame goes straight to ARRIVED and posts the before
    // event; facing and the done event follow in later frames.
    waypoints.poses["wp1"] = test::at(2.7f, 1.5f);
    ASSERT_TRUE(b.go2waypoint("wp1"));
    b.setEvent("onbeforemovedone", "before");
    b.setEvent("onmovedone", "done");
    frame(b);
    EXPECT_EQ(b.animator().state(), BoatAnimator::ARRIVED);
    EXPECT_EQ(events.posted, std::vector<std::string>{"BoatAnimator.onBeforeFinish: before box"});
    frame(b);
    EXPECT_EQ(b.animator().state(), BoatAnimator::FACE);
    for (int i = 0; i < 5; ++i)
        frame(b);
    EXPECT_EQ(b.animator().state(), BoatAnimator::DONE);
    EXPECT_EQ(events.posted.back(), "BoatAnimator.onFinished: done box");
    for (const Vector3& f : forces)
        EXPECT_EQ(f, (Vector3{}));
    // Reaching DONE does not clear the target, and neither does stay; it takes stop. A character
    // differs here, since its stay clears the target as well.
    EXPECT_TRUE(b.isMoving());
    b.stay();
    EXPECT_TRUE(b.isMoving()) << "stay keeps the target";
    b.stop();
    EXPECT_FALSE(b.isMoving());
}

// Full drive at half power, near drive (1.5 or less left) at an eighth, each over slot 0
// and the step.
TEST_F(BoatControlTest, DriveForceIsFullFarAndAQuarterOfItNear)
{
    BoatControl& b = boat(box(test::at(2.5f, 1.5f)));
    waypoints.poses["wp1"] = test::at(8.5f, 1.5f);
    ASSERT_TRUE(b.go2waypoint("wp1"));
    for (int i = 0; i < 5 && b.animator().state() != BoatAnimator::DRIVE; ++i)
        frame(b);
    ASSERT_EQ(b.animator().state(), BoatAnimator::DRIVE);
    frame(b);
    // Half power times the 2 of slot 0 times 0.1 s is 0.1, towards plus x where the goal lies.
    EXPECT_NEAR(forces.back().x, 0.5f * 2.0f * 0.1f, 1e-4f);
    EXPECT_NEAR(forces.back().z, 0.0f, 1e-3f);
    Pose near = test::at(7.3f, 1.5f);
    // At 7.3 there is 1.2 left, under 1.5. The frame that finds this changes the state, and the
    // smaller force, 0.125 * 2 * 0.1 = 0.025, is looked for one frame later.
    b.model().setWorldPose(near);
    frame(b);
    EXPECT_EQ(b.animator().state(), BoatAnimator::DRIVE_NEAR);
    frame(b);
    EXPECT_NEAR(forces.back().x, 0.125f * 2.0f * 0.1f, 1e-4f);
}

// The length of the action's animation is held against the frame step, so only the
// animation event named like the action ends it.
TEST_F(BoatControlTest, AnActionWaitsForItsAnimationEvent)
{
    gridWorld.rules = &rules;
    BoatControl& b = boat(box(test::at(2.5f, 1.5f)));
    waypoints.poses["aim_door1"] = test::at(2.7f, 1.5f);
    // The rules turn this condition into the action "open" at the waypoint "aim_door1", which is
    // 0.2 away and so needs no driving.
    ASSERT_TRUE(b.go2waypoint("{door==open}"));
    b.setEvent("onactiondone", "acted");
    b.setEvent("onmovedone", "done");
    for (int i = 0; i < 50; ++i) {
        frame(b);
        b.animState().enable(true); // as the controller's update does every frame
        b.animState().update();
    }
    EXPECT_EQ(b.animator().state(), BoatAnimator::ACTION);
    EXPECT_EQ(b.getState("action"), "open");
    EXPECT_GT(b.animState().length(), 0.1f);
    EXPECT_TRUE(events.posted.empty());
    EXPECT_TRUE(b.onAnimationEvent("Open"));
    frame(b);
    EXPECT_EQ(b.animator().state(), BoatAnimator::DONE);
    EXPECT_EQ(events.posted, (std::vector<std::string>{"BoatAnimator.onBeforeFinish: acted box {door} open",
                                                       "BoatAnimator.onFinished: done box"}));
}

// Without a Grid the end pose is the boat's own: it arrives where it is, with no drive.
TEST_F(BoatControlTest, WithoutAGridTheBoatSteersToItsOwnPose)
{
    gridWorld.withGrid = false;
    BoatControl& b = boat(box(test::at(2.5f, 1.5f)));
    waypoints.poses["wp1"] = test::at(8.5f, 1.5f);
    ASSERT_TRUE(b.go2waypoint("wp1"));
    for (int i = 0; i < 10; ++i)
        frame(b);
    EXPECT_EQ(gridWorld.created, 1);
    EXPECT_EQ(b.animator().state(), BoatAnimator::DONE);
    for (const Vector3& f : forces)
        EXPECT_EQ(f, (Vector3{}));
    // A direction to one's own position has no length, and normalising it would put NaN into the
    // turn.
    EXPECT_FALSE(std::isnan(b.drive().turn.y));
}

TEST_F(BoatControlTest, DrivingWithoutPhysicsDropsTheControllerAfterTheUpdate)
{
    Model& model = box();
    BoatControl& b = boat(model);
    // The late update destroys the controller, so b must not be used after it. This reference
    // reads null once its object is gone, which makes that end visible.
    const ScriptRef<ModelController> held(&b);
    b.moveForward(true);
    b.drive().setForce({1.0f, 0.0f, 0.0f}, stepAt(1.0, 0.1));
    model.subStepLateUpdate(stepAt(1.0, 0.1), 0);
    EXPECT_EQ(model.controller(), nullptr);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_TRUE(loggedOnce(" Try to walk model [box] without physics: Movement encoder failed"));
}

TEST_F(BoatControlTest, SaveFormPutsTheNamesBeforeTheSlots)
{
    BoatControl& b = boat(box());
    b.flipRun();
    ASSERT_TRUE(b.go2waypoint("wp1"));
    b.setEvent("onmovedone", "done");
    b.setCharacterSpeed(1, 0.5f);
    EXPECT_EQ(log.records().back().text, "Set boat [box] speed [1] to [0.500000]");
    test::Bytes g;
    g.floats({0, 0, 0, 1}).u32(MoverController::ALWAYS_RUN).u32(0).f32(-1.0f).zeros(8).u32(4);
    g.floats({2, 0, 0}).u8(0).floats({0, 0, 0}).floats({0, 0, 0, 0}).floats({0, 0, 0});
    g.u32(2).u32(0x400).u32(1).u16(3).text("wp1").i32(0).u8(1).f64(0.0).u32(0).floats({0, 0, 0});
    g.u32(1).i32(1).i32(0).i32(0).i32(0).i32(1).u32(0);
    for (int i = 0; i < 5; ++i)
        g.i32(-2);
    g.zeros(40).u16(0);
    // Three handler names, each a 16-bit length and its characters without a terminator; a length
    // of 0 is a handler not set. The eight speed slots follow, slot 1 with the 0.5 set above.
    g.u16(4).text("done").u16(0).u16(0);
    g.floats({2.0f, 0.5f, 2.0f, 0, 0, 0, 0, 0});
    MemoryStream stream;
    EXPECT_EQ(b.write(stream), int32_t(g.size()));
    EXPECT_EQ(test::streamBytes(stream), g.data);

    BoatControl& loaded = boat(box());
    MemoryStream in = g.stream();
    ASSERT_EQ(loaded.read(in), int32_t(g.size()));
    EXPECT_TRUE(loaded.isMoving());
    EXPECT_EQ(loaded.events().handler(ControllerEvents::MOVE_DONE), "done");
    EXPECT_EQ(loaded.speed(1), 0.5f);
    EXPECT_TRUE(loaded.isRun());
    for (size_t cut : {size_t(20), size_t(70), g.size() - 1}) {
        test::Bytes part;
        part.data.assign(g.data.begin(), g.data.begin() + long(cut));
        MemoryStream s = part.stream();
        EXPECT_LT(boat(box()).read(s), 0) << cut;
    }
    // A handler name above 127 fails the read.
    test::Bytes longName;
    // Takes off the names and slots, 2 + 4 bytes for "done", 2 + 2 for the empty names and 8 * 4
    // for the floats, and puts a name of 128 characters in their place.
    longName.data.assign(g.data.begin(), g.data.end() - (2 + 4 + 2 + 2 + 32));
    longName.u16(128).text(std::string(128, 'd')).u16(0).u16(0).floats({2.0f, 0.5f, 2.0f, 0, 0, 0, 0, 0});
    MemoryStream s = longName.stream();
    EXPECT_LT(boat(box()).read(s), 0);
}

} // namespace
} // namespace qm
