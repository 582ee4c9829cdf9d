/*
 * Drives a character through its public calls and checks the state, motion and log messages that
 * result. Key calls change flags from which direction, movement and stance are derived, and
 * getState() reports them by name. Motion gathers in the character's MovementEncoder, either from
 * move() or from the first-person step, and stays pending until something consumes it. Some tests
 * call the encoder directly, while one goes through the model's late update to see a failure
 * handled.
 */
#include "CharacterFixture.h"
#include "control/AnimationStateNames.h"
#include "control/CharacterAnimator.h"
#include "control/MovementEncoder.h"
#include "script/ScriptRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

using AC = AnimCtrlState;

class CharacterTest : public test::CharacterFixture {};

// Each axis is settled by itself: forward and back cancel, yet a held left still counts, which
// gives direction 3. Cancelled keys are remembered, so releasing back while forward is held gives
// forward again.
TEST_F(CharacterTest, KeysGiveTheirDirectionWithOppositesCancelling)
{
    struct Case {
        const char* name;
        std::function<void(Character&)> keys;
        int32_t direction;
    };
    // The numbers index kDirection: 0 none, 1 forward, 2 back, 3 left, 4 right, then the diagonals
    // 5 to 8. Auto-move counts as forward until a real forward press and release ends it.
    const Case cases[] = {
        {"nothing", [](Character&) {}, 0},
        {"forward", [](Character& c) { c.moveForward(true); }, 1},
        {"back", [](Character& c) { c.moveBack(true); }, 2},
        {"forward and back", [](Character& c) { c.moveForward(true); c.moveBack(true); }, 0},
        {"forward, back and left", [](Character& c) { c.moveForward(true); c.moveBack(true); c.moveLeft(true); }, 3},
        {"right", [](Character& c) { c.moveRight(true); }, 4},
        {"left and right", [](Character& c) { c.moveLeft(true); c.moveRight(true); }, 0},
        {"forward and left", [](Character& c) { c.moveForward(true); c.moveLeft(true); }, 5},
        {"forward and right", [](Character& c) { c.moveForward(true); c.moveRight(true); }, 6},
        {"back and left", [](Character& c) { c.moveBack(true); c.moveLeft(true); }, 7},
        {"back and right", [](Character& c) { c.moveBack(true); c.moveRight(true); }, 8},
        {"auto-move, forward pressed and released",
         [](Character& c) { c.switchAutoMove(false); c.moveForward(true); c.moveForward(false); }, 0},
        {"auto-move alone", [](Character& c) { c.switchAutoMove(false); }, 1},
        {"auto-move releases a held key", [](Character& c) { c.moveLeft(true); c.switchAutoMove(false); }, 1},
        {"auto-move cancelled", [](Character& c) { c.switchAutoMove(false); c.switchAutoMove(true); }, 0},
        {"back released", [](Character& c) { c.moveForward(true); c.moveBack(true); c.moveBack(false); }, 1},
    };
    for (const Case& k : cases) {
        Model& model = box();
        Character& c = character(model);
        k.keys(c);
        EXPECT_EQ(c.getState("direction"), AnimationStateNames::kDirection[k.direction]) << k.name;
        // MOVING follows the resulting direction and not the held keys, so forward and back
        // together must leave it clear.
        EXPECT_EQ((c.keys() & MoverController::MOVING) != 0, k.direction != 0) << k.name;
    }
}

TEST_F(CharacterTest, RunCrouchAndItemDeriveRunAndStance)
{
    Character& c = character(box());
    c.flipRun();
    EXPECT_TRUE(c.isRun());
    // The run key inverts always-run: with both on the character walks, and with the key released
    // it runs again.
    c.setRun(true);
    EXPECT_FALSE(c.isRun()) << "the run key walks while always-run is on";
    c.moveForward(true);
    c.setRun(false);
    EXPECT_EQ(c.getState("movement"), "run");
    // Item outranks crouch in the stance. The crouch flag stays set underneath, so dropping the
    // item shows "crouch" without another key call.
    c.setItem(true);
    c.setCrouch(true);
    EXPECT_TRUE(c.isCrouch());
    EXPECT_EQ(c.getState("stance"), "stand_item");
    c.flipItem();
    // The upper-case spelling checks that state names are matched without regard to case.
    EXPECT_EQ(c.getState("STANCE"), "crouch");
    c.flipCrouch();
    EXPECT_EQ(c.getState("stance"), "stand");
    EXPECT_EQ(c.getState("action"), "none");
    EXPECT_EQ(c.getState("look"), "middle");
}

TEST_F(CharacterTest, EyeHeightIsAShareOfTheModelsCrouchedOrStanding)
{
    Model& model = box();
    // The model's own height is the base for both shares: crouching gives 0.55 of it, not 0.55 of
    // the standing 0.93.
    const float eye = model.getEyeHeight();
    Character& c = character(model);
    EXPECT_FLOAT_EQ(c.getEyeHeight(), eye * 0.93f);
    c.setCrouch(true);
    EXPECT_FLOAT_EQ(c.getEyeHeight(), eye * 0.55f);
}

TEST_F(CharacterTest, RefusedNamesLogTheirMessages)
{
    Character& c = character(box());
    EXPECT_FALSE(c.setEvent("onFoo", "h"));
    EXPECT_EQ(log.records().back().text, "Controller not support event with name [onFoo]");
    EXPECT_EQ(c.getState("speed"), "");
    EXPECT_EQ(log.records().back().text, "Unsupported character controller state value. Possible values is: "
                                         "[action, stance, movement, direction and look]");
    // Event names ignore case too: "OnMoveDone" has to reach the MOVE_DONE handler.
    EXPECT_TRUE(c.setEvent("OnMoveDone", "moved"));
    EXPECT_EQ(c.events().handler(ControllerEvents::MOVE_DONE), "moved");
}

TEST_F(CharacterTest, SpeedSlotsTakeZeroToSevenOnly)
{
    Character& c = character(box());
    EXPECT_TRUE(c.setCharacterSpeed(7, 3.0f));
    EXPECT_EQ(log.records().back().text, "Set character [box] speed [7] to [3.000000]");
    EXPECT_EQ(c.speed(7), 3.0f);
    // These are the first values past either end of the range. A refused call must leave the slots
    // as they were, which the checks after the loop confirm.
    for (int32_t slot : {8, -1}) {
        EXPECT_FALSE(c.setCharacterSpeed(slot, 9.0f));
        EXPECT_EQ(log.records().back().text, "Invalid controller speed target type " + std::to_string(slot));
    }
    EXPECT_EQ(c.speed(7), 3.0f);
    const float defaults[] = {2.5f, 0.4f, 2.5f, 0.4f, 5.0f, 0.8f, 5.0f};
    for (int32_t slot = 0; slot < 7; ++slot)
        EXPECT_EQ(c.speed(slot), defaults[slot]) << slot;
}

// Running crouched steps at slot 6 with the crouch step length: 0.25 a frame, a footstep
// only once the distance passes 0.5, left first.
TEST_F(CharacterTest, FirstPersonSteppingRunsCrouchedAndAlternatesFeet)
{
    host.eventLog = true; // the model logs the events it runs
    Model& model = box();
    Character& c = character(model);
    // The model starts facing +x and the eye looks along +z, so the first step has a quarter turn
    // to make. fpsStep() is called directly, which is why world.fps can stay false.
    world.look = {0.0f, 0.0f, 1.0f};
    c.setCrouch(true);
    c.flipRun();
    c.moveForward(true);
    MovementEncoder& e = c.encoder();
    // Slot 6 holds 5.0, and 5.0 * 0.05 gives the 0.25 of each step.
    const FrameTimeStep step = stepAt(1.0, 0.05);
    e.fpsStep(step);
    EXPECT_NEAR(e.displacement.x, 0.25f, 1e-5f) << "the first step goes the old way (facing +x)";
    EXPECT_NEAR(model.pose().rotation.row[0].z, 1.0f, 1e-5f) << "the model faces the eye";
    // The encoder's rotation is a difference to add to the orientation, component by component. A
    // 90 degree turn has w = cos 45 = sqrt(0.5), and the absolute value allows for q and -q being
    // the same rotation.
    float w = c.orientation().w + e.rotation[3];
    EXPECT_NEAR(std::fabs(w), std::sqrt(0.5f), 1e-4f);
    // The test consumes the motion itself: it clears pending and adds the rotation, so that the
    // next step starts from the turned orientation.
    e.pending = false;
    c.setOrientation({c.orientation().x + e.rotation[0], c.orientation().y + e.rotation[1],
                      c.orientation().z + e.rotation[2], c.orientation().w + e.rotation[3]});
    e.fpsStep(step);
    EXPECT_NEAR(e.displacement.z, 0.25f, 1e-5f);
    EXPECT_NEAR(e.stepDistance, 0.5f, 1e-5f);
    EXPECT_FALSE(e.foot) << "reaching the length is no footstep";
    const std::string left = "box(fps-controller)|+> footstep=left";
    const std::string right = "box(fps-controller)|+> footstep=right";
    const std::vector<std::string> before = texts();
    EXPECT_EQ(std::count(before.begin(), before.end(), left), 0);
    // The third step brings the distance to 0.75, past 0.5. The footstep sounds and 0.25 is left,
    // so two more steps are needed for the right foot.
    e.fpsStep(step);
    EXPECT_TRUE(e.foot) << "left first";
    EXPECT_TRUE(loggedOnce(left));
    EXPECT_NEAR(e.stepDistance, 0.25f, 1e-5f);
    e.fpsStep(step);
    e.fpsStep(step);
    EXPECT_FALSE(e.foot) << "then right";
    EXPECT_TRUE(loggedOnce(right));
    EXPECT_EQ(texts().back(), right);
}

// In first person the step runs with or without a key: standing still the body turns with
// the view and does not move; a key then steps it along its facing.
TEST_F(CharacterTest, FirstPersonStepTurnsAStandingBodyWithTheView)
{
    Model& model = box();
    Character& c = character(model);
    world.fps = true;
    world.look = {0.0f, 0.0f, 1.0f};
    MovementEncoder& e = c.encoder();
    // apply() takes the first-person path because world.fps is set. No key is down, so the turn is
    // the whole result.
    e.apply(stepAt(1.0, 0.05));
    EXPECT_NEAR(length(e.displacement), 0.0f, 1e-6f);
    EXPECT_NEAR(model.pose().rotation.row[0].z, 1.0f, 1e-5f) << "the model faces the eye";
    c.moveForward(true);
    e.apply(stepAt(1.0, 0.05));
    EXPECT_NEAR(e.displacement.z, 2.5f * 0.05f, 1e-5f) << "slot 0 along the new facing";
}

TEST_F(CharacterTest, WalkingWithoutPhysicsDropsTheControllerAfterTheModelsUpdate)
{
    Model& model = box();
    Character& c = character(model);
    // The weak reference shows that the controller is really destroyed and not just detached.
    // After the update c refers to a dead object and must not be used.
    const ScriptRef<ModelController> held(&c);
    const float rotation[4] = {};
    c.move({0.0f, 0.0f, 0.1f}, rotation);
    EXPECT_TRUE(c.encoder().pending);
    model.subStepLateUpdate(stepAt(1.0, 0.04), 0);
    EXPECT_EQ(model.controller(), nullptr);
    EXPECT_FALSE(model.flags() & Model::kHasController);
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_TRUE(loggedOnce(" Try to walk model [box] without physics: Movement encoder failed"));
}

TEST_F(CharacterTest, RootMotionIsScaledAndTurnedIntoTheWorld)
{
    // With these rows local x points along world +z and local z along world -x.
    Pose pose;
    pose.rotation.row[0] = {0.0f, 0.0f, 1.0f};
    pose.rotation.row[2] = {-1.0f, 0.0f, 0.0f};
    Model& model = box(pose);
    model.setScale({2.0f, 1.0f, 1.0f});
    Character& c = character(model);
    const float rotation[4] = {0.0f, 0.1f, 0.0f, 0.0f};
    // Two moves before anything consumes them must add up. Scaled, 0.5 * 2 = 1.0 along local x
    // becomes z = 1.0, and 0.25 along local z becomes x = -0.25. The rotations add without
    // scaling: 0.1 + 0.1 = 0.2.
    c.move({0.5f, 0.0f, 0.0f}, rotation);
    c.move({0.0f, 0.0f, 0.25f}, rotation);
    EXPECT_NEAR(c.encoder().displacement.z, 1.0f, 1e-5f);
    EXPECT_NEAR(c.encoder().displacement.x, -0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(c.encoder().rotation[1], 0.2f);
}

} // namespace
} // namespace qm
