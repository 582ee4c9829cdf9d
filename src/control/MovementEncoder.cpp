/*
 * Collects a character's motion and passes it on in apply(). Outside first person, add() sums
 * displacement and rotation until apply() gives the rotation to the owner and the displacement to
 * the physics body. In first person, fpsStep() replaces whatever was gathered with motion derived
 * from the view direction and the current speed, and counts the distance for footsteps. The
 * pending flag tells whether the stored values are still to be delivered.
 */
#include "control/MovementEncoder.h"

#include "control/Character.h"
#include "control/CharacterWorld.h"
#include "core/math/MathStream.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"
#include "physics/PhysicsModel.h"

namespace qm {

MovementEncoder::MovementEncoder(Character& owner) : owner_(owner)
{
    CharacterWorld& world = characterWorld();
    walkStep = world.setting("character", "fps_walk_step_length", 1.0f);
    runStep = world.setting("character", "fps_run_step_length", 1.5f);
    crouchStep = world.setting("character", "fps_crouch_step_length", 0.5f);
}

// Delivery clears only the flag, so old values remain and the first add must overwrite them. After
// a delivered x of 1, adding 2 and then 1 gives 3, not 4.
void MovementEncoder::add(const Vector3& d, const float r[4])
{
    if (pending) {
        displacement = displacement + d;
        for (int i = 0; i < 4; ++i)
            rotation[i] += r[i];
    } else {
        displacement = d;
        for (int i = 0; i < 4; ++i)
            rotation[i] = r[i];
    }
    pending = true;
}

void MovementEncoder::clear()
{
    pending = false;
    displacement = {};
}

void MovementEncoder::setDisplacement(const Vector3& d)
{
    pending = true;
    displacement = d;
}

// In first person the step runs every frame, so a character standing still turns with the view.
void MovementEncoder::apply(const FrameTimeStep& step)
{
    if (characterWorld().firstPerson(owner_.model()))
        fpsStep(step);
    if (!pending)
        return;
    // The rotation goes to the owner even when no physics body takes the displacement.
    owner_.addRotation(rotation);
    // On null the model has already been told to drop its controller, so that path must not touch
    // the encoder's members.
    if (PhysicsModel* physics = owner_.physicsOrDrop()) {
        physics->move(displacement);
        pending = false;
    }
}

void MovementEncoder::fpsStep(const FrameTimeStep& step)
{
    pending = true;
    Model& model = owner_.model();
    Pose eye;
    // The view follows real time while the distance below uses game time, so with a game step of 0
    // the character still turns but does not move.
    characterWorld().eyePose(step.real.time, eye);
    const Vector3 facing = normalize({-eye.rotation.row[2].x, 0.0f, -eye.rotation.row[2].z});
    model.setDirection(facing);
    Matrix3 rows;
    rows.row[0] = facing;
    rows.row[1] = {0.0f, 1.0f, 0.0f};
    rows.row[2] = normalize({-facing.z, 0.0f, facing.x});
    Quaternion q;
    matrix3ToQuaternion(rows, q);
    const Vector3 direction = owner_.moveDirection();
    const Quaternion& o = owner_.orientation();
    // A difference by component, because the owner adds it to its orientation: from 0.2 to 0.5
    // gives 0.3, and 0.2 + 0.3 lands on the view's value.
    rotation[0] = q.x - o.x;
    rotation[1] = q.y - o.y;
    rotation[2] = q.z - o.z;
    rotation[3] = q.w - o.w;
    const float s = owner_.currentSpeed() * float(step.game.step);
    displacement = direction * s;
    stepDistance += s;
    footstep(step);
}

// Crouching wins over running for the step length.
void MovementEncoder::footstep(const FrameTimeStep& step)
{
    float length = owner_.isRun() ? runStep : walkStep;
    if (owner_.isCrouch())
        length = crouchStep;
    if (!(stepDistance > length))
        return;
    // The excess carries over: with a step of 1, a distance of 1.25 leaves 0.25. If more than a
    // whole step is left, as with 2.5, it is dropped, so a frame fires at most one footstep.
    stepDistance -= length;
    foot = !foot;
    if (stepDistance > length)
        stepDistance = 0.0f;
    owner_.model().onAnimationEvent("fps-controller", foot ? "footstep=left" : "footstep=right", step, false, true);
}

// The order and the three filler bytes are the saved layout that read() mirrors, kSavedSize bytes
// in all. The step distance is not part of it, so the count towards the next footstep is not
// restored.
void MovementEncoder::write(StreamWriter& out) const
{
    out.boolean(pending);
    writeVector(out, displacement);
    for (float r : rotation)
        out.f32(r);
    out.boolean(fallFlag);
    out.zeros(3);
    out.f32(fallSpeed);
    writeVector(out, fall);
    out.boolean(foot);
}

void MovementEncoder::read(StreamReader& in)
{
    pending = in.boolean();
    displacement = readVector(in);
    for (float& r : rotation)
        r = in.f32();
    fallFlag = in.boolean();
    in.skip(3);
    fallSpeed = in.f32();
    fall = readVector(in);
    foot = in.boolean();
}

} // namespace qm
