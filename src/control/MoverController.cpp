/*
 * Holds the input and orientation handling shared by movers. Key and mode bits live in one word
 * and the active directions in another; the move methods change both and then call
 * updateDirection() so that the movement follows. Crouch and item also write the stance into the
 * animation state. The orientation is kept as a quaternion of its own, set from a pose and then
 * advanced by rotation differences.
 */
#include "control/MoverController.h"

#include "control/AnimationStateNames.h"
#include "control/CharacterWorld.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"
#include "physics/PhysicsModel.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qm {

MoverController::MoverController(Model& model) : ModelController(model)
{
    speedSlots_ = speeds_;
    // Starts from the model's pose, because later rotations are added to this value.
    matrix3ToQuaternion(model.pose().rotation, orientation_);
}

// The displacement is in the model's own axes: each part is scaled and then laid along a row of
// the pose. With an x scale of 2, (1, 0, 0) becomes twice row 0.
void MoverController::move(const Vector3& displacement, const float rotation[4])
{
    const Pose& pose = model().pose();
    const Vector3& s = model().scale();
    const Vector3 world = pose.rotation.row[0] * (displacement.x * s.x) + pose.rotation.row[1] * (displacement.y * s.y) +
                          pose.rotation.row[2] * (displacement.z * s.z);
    addMotion(world, rotation);
}

bool MoverController::setPose(const Pose& pose, const FrameTimeStep& step)
{
    if (model().flags() & Model::kMainCharacter) {
        Pose heading;
        model().getHeadingPose(heading);
        characterWorld().resetEye(heading, step.real.time, getEyeHeight());
    }
    // Updated even without a physics body, in which case the result is false.
    matrix3ToQuaternion(pose.rotation, orientation_);
    PhysicsModel* physics = model().physicsModel();
    return physics && physics->setWorldPose(pose, step);
}

void MoverController::getRotation(Matrix3& out) const
{
    // Read from the kept quaternion, which addRotation() changes at once, not from the model's
    // pose.
    quaternionToMatrix3(orientation_, out);
}

void MoverController::resetMovement()
{
    clearMoveFlags();
    // Clears the whole word, not just the four bits that clearMoveFlags() removes.
    directions_ = 0;
    updateDirection();
}

std::string MoverController::getState(const char* name) const
{
    std::string key(name ? name : "");
    // Only the first 127 characters count and case is ignored, so "Stance" and "stance" are the
    // same request.
    key.resize(std::min<size_t>(key.size(), 127));
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const ControlAnimState& s = animState();
    auto pick = [](const char* const* names, size_t count, int32_t index) {
        // The count has to match the table's length. For a stance, 0 to 2 pick a name, while -1 or
        // 3 give "invalid".
        return index >= 0 && size_t(index) < count ? names[index] : "invalid";
    };
    if (key == "action")
        return AnimationStateNames::action(s.value(AnimCtrlState::ACTION));
    if (key == "stance")
        return pick(AnimationStateNames::kStance, 3, s.value(AnimCtrlState::STANCE));
    if (key == "movement")
        return pick(AnimationStateNames::kMovement, 7, s.value(AnimCtrlState::MOVEMENT));
    if (key == "direction")
        return pick(AnimationStateNames::kDirection, 9, s.value(AnimCtrlState::DIRECTION));
    if (key == "look")
        return pick(AnimationStateNames::kLook, 3, s.value(AnimCtrlState::LOOK));
    // An unknown name gives an empty text after the message, which differs from "invalid" for a
    // known name with a value out of range.
    Log::error("%s", stateError());
    return {};
}

void MoverController::getCameraPose(Pose& pose) const
{
    // Only the position is shifted by the model's; the rotation stays as the caller gave it.
    pose.translation = pose.translation + model().pose().translation;
}

// Always-run, crouch and item stay.
void MoverController::clearMoveFlags()
{
    directions_ &= ~(FORWARD_ACTIVE | BACK_ACTIVE | LEFT_ACTIVE | RIGHT_ACTIVE);
    keys_ &= ~(RUN_KEY | MOVING | AUTO_MOVE | FORWARD_KEY | BACK_KEY | LEFT_KEY | RIGHT_KEY);
}

// Forward counts while its key is held or auto-move is on, not both.
void MoverController::setForwardActive()
{
    const bool active = ((keys_ & FORWARD_KEY) != 0) != ((keys_ & AUTO_MOVE) != 0);
    directions_ = active ? directions_ | FORWARD_ACTIVE : directions_ & ~FORWARD_ACTIVE;
}

void MoverController::moveForward(bool pressed)
{
    // Pressing ends auto-move first, since key and auto-move together would cancel each other in
    // setForwardActive(). Releasing leaves auto-move alone, so forward stays active while it is
    // on.
    keys_ = pressed ? (keys_ | FORWARD_KEY) & ~AUTO_MOVE : keys_ & ~FORWARD_KEY;
    setForwardActive();
    updateDirection();
}

void MoverController::moveBack(bool pressed)
{
    if (pressed) {
        keys_ = (keys_ | BACK_KEY) & ~AUTO_MOVE;
        directions_ |= BACK_ACTIVE;
        // Auto-move may have been what kept forward active, so forward is worked out again from
        // its key alone. That call also updates the direction, hence the early return.
        moveForward((keys_ & FORWARD_KEY) != 0);
        return;
    }
    keys_ &= ~BACK_KEY;
    directions_ &= ~BACK_ACTIVE;
    updateDirection();
}

// Unlike forward and back, the side keys do not end auto-move, so the mover can drift sideways
// while it runs.
void MoverController::moveLeft(bool pressed)
{
    keys_ = pressed ? keys_ | LEFT_KEY : keys_ & ~LEFT_KEY;
    directions_ = pressed ? directions_ | LEFT_ACTIVE : directions_ & ~LEFT_ACTIVE;
    updateDirection();
}

void MoverController::moveRight(bool pressed)
{
    keys_ = pressed ? keys_ | RIGHT_KEY : keys_ & ~RIGHT_KEY;
    directions_ = pressed ? directions_ | RIGHT_ACTIVE : directions_ & ~RIGHT_ACTIVE;
    updateDirection();
}

// Every key is released afterwards, so auto-move alone keeps forward active.
void MoverController::switchAutoMove(bool cancel)
{
    // This has to come before the releases, because moveForward(false) derives the forward bit
    // from the new auto-move state.
    keys_ = cancel ? keys_ & ~AUTO_MOVE : keys_ ^ AUTO_MOVE;
    moveForward(false);
    moveBack(false);
    moveLeft(false);
    moveRight(false);
}

void MoverController::writeStance()
{
    // The item wins over crouching: with both on the stance is 2, and putting the item away brings
    // back 0, not 1.
    const int32_t stance = (keys_ & ITEM) ? 2 : (keys_ & CROUCH) ? 0 : 1;
    animState().set(AnimCtrlState::STANCE, stance);
}

void MoverController::flipCrouch()
{
    keys_ ^= CROUCH;
    writeStance();
    updateDirection();
}

void MoverController::flipItem()
{
    keys_ ^= ITEM;
    writeStance();
    updateDirection();
}

void MoverController::setCrouch(bool on)
{
    // Going through the flip keeps stance and direction in step; a value that is already set
    // triggers neither.
    if (isCrouch() != on)
        flipCrouch();
}

void MoverController::setItem(bool on)
{
    if (isItem() != on)
        flipItem();
}

// A plain sum by component, not a quaternion product, and nothing is normalised here. Callers must
// pass the difference between two orientations, as MovementEncoder::fpsStep() does.
void MoverController::addRotation(const float rotation[4])
{
    orientation_.x += rotation[0];
    orientation_.y += rotation[1];
    orientation_.z += rotation[2];
    orientation_.w += rotation[3];
}

// A null result means that the model has been told to drop this controller, so the caller must
// stop using it and return.
PhysicsModel* MoverController::physicsOrDrop()
{
    if (PhysicsModel* physics = model().physicsModel())
        return physics;
    Log::error(" Try to walk model [%s] without physics: Movement encoder failed", model().displayName());
    model().dropController();
    return nullptr;
}

} // namespace qm
