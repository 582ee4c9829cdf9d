/*
 * Collects a boat's push, turn and rotation and hands them to the physics body and the owner in
 * apply(). The pending flag ties it together: add(), setTurn() and setForce() raise it, and
 * apply() does nothing without it. In first person, fpsStep() fills all three values from the eye
 * and the keys just before they are used.
 */
#include "control/BoatDrive.h"

#include "control/BoatControl.h"
#include "control/CharacterWorld.h"
#include "core/math/MathStream.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"
#include "physics/PhysicsModel.h"

namespace qm {

void BoatDrive::add(const Vector3& d, const float r[4])
{
    // The force and rotation keep their old values after apply(), so the first add() of a new
    // round must replace them; later ones sum up.
    if (pending) {
        force = force + d;
        for (int i = 0; i < 4; ++i)
            rotation[i] += r[i];
    } else {
        force = d;
        for (int i = 0; i < 4; ++i)
            rotation[i] = r[i];
    }
    pending = true;
}

void BoatDrive::setTurn(const Vector3& vector, const FrameTimeStep& step)
{
    pending = true;
    const int32_t direction = owner_.animState().value(AnimCtrlState::DIRECTION);
    // A direction other than 3 or 4 gives a zero turn, which also overwrites an earlier one. With
    // slot 2 at 2.0, a vector of {0, 2, 0}, direction 3 and a step of 0.1, the turn is {0, -0.4,
    // 0}.
    const float sign = direction == 3 ? -1.0f : direction == 4 ? 1.0f : 0.0f;
    turn = vector * (owner_.speed(2) * sign * float(step.game.step));
}

void BoatDrive::setForce(const Vector3& vector, const FrameTimeStep& step)
{
    pending = true;
    const int32_t direction = owner_.animState().value(AnimCtrlState::DIRECTION);
    const float x = direction == 1 || direction == 2 ? owner_.speed(0) : 0.0f;
    force = vector * (x * float(step.game.step));
}

void BoatDrive::clear()
{
    pending = false;
    force = {};
}

// As the character's encoder: in first person the view steers every frame.
void BoatDrive::apply(const FrameTimeStep& step)
{
    if (characterWorld().firstPerson(owner_.model()))
        fpsStep(step);
    if (!pending)
        return;
    // Done before the body is looked up, so the rotation reaches the owner even when there is no
    // body.
    owner_.addRotation(rotation);
    PhysicsModel* physics = owner_.physicsOrDrop();
    if (!physics)
        return;
    if (turn.x != 0.0f || turn.y != 0.0f || turn.z != 0.0f) {
        physics->applyImpulse(turn);
        // Zeroed once used, or the next pending round would apply the same turn again.
        turn = {};
    }
    // Only the horizontal part pushes: a force of {0, 5, 0} has no effect.
    if (force.x * force.x + force.z * force.z != 0.0f)
        physics->applyImpulseAtPoint(drivePoint, {force.x, 0.0f, force.z});
    pending = false;
}

// The boat is not turned directly: its orientation follows the eye through the rotation.
void BoatDrive::fpsStep(const FrameTimeStep& step)
{
    pending = true;
    Pose eye;
    characterWorld().eyePose(step.real.time, eye);
    // Dropping y keeps the boat level when the eye looks up or down. For an eye row 2 of {0, 0,
    // 1}, facing is {0, 0, -1} and the side row becomes {1, 0, 0}.
    const Vector3 facing = normalize({-eye.rotation.row[2].x, 0.0f, -eye.rotation.row[2].z});
    Matrix3 rows;
    rows.row[0] = facing;
    rows.row[1] = {0.0f, 1.0f, 0.0f};
    rows.row[2] = normalize({-facing.z, 0.0f, facing.x});
    Quaternion q;
    matrix3ToQuaternion(rows, q);
    const Quaternion& o = owner_.orientation();
    // Target minus current, component by component, so adding the four values to the orientation
    // yields the target.
    rotation[0] = q.x - o.x;
    rotation[1] = q.y - o.y;
    rotation[2] = q.z - o.z;
    rotation[3] = q.w - o.w;
    setTurn({0.0f, 2.0f, 0.0f}, step);
    setForce(owner_.moveDirection(), step);
}

void BoatDrive::write(StreamWriter& out) const
{
    // The order must match read(). The fields take 12 + 1 + 12 + 16 + 12 bytes, the 53 of
    // kSavedSize.
    writeVector(out, drivePoint);
    out.boolean(pending);
    writeVector(out, force);
    for (float r : rotation)
        out.f32(r);
    writeVector(out, turn);
}

void BoatDrive::read(StreamReader& in)
{
    drivePoint = readVector(in);
    pending = in.boolean();
    force = readVector(in);
    for (float& r : rotation)
        r = in.f32();
    turn = readVector(in);
}

} // namespace qm
