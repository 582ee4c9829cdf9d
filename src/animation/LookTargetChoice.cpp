/*
 * Chooses what a character's head follows and decides whether it may follow it now. The choice
 * tries the dialog, then the eye point, then the main character, and leaves its answer in the
 * shared state. The range check reads that answer and stores the distance it measures, which
 * drives the look and pause timers at the next choice.
 */
#include "animation/LookTargetChoice.h"

#include "animation/LookTargetState.h"
#include "core/math/Pose.h"
#include "model/Model.h"
#include "model/ModelController.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr double kNear = 1.5;
constexpr double kFar = 20.0;
constexpr int32_t kCameraModeFirstPerson = 1;
constexpr float kCrouchEyeShare = 0.3f;
constexpr float kCameraAhead = 100.0f;

// Near targets: long looks and short pauses; far ones the opposite.
void stepTimers(LookTargetState& state, ModelWorld& world, double dt)
{
    // Clamping keeps k between 0.075 and 1: before the random part, a look after a pause lasts 6
    // at distance 1.5 and 1.375 at 20.
    const double v = std::clamp(double(state.distance), kNear, kFar);
    const double k = kNear / v;
    // A negative lookTimer means looking away, 0 asks for a fresh look, and a positive value is
    // the time left.
    if (state.lookTimer < 0.0) {
        state.awayTimer -= dt;
        if (state.awayTimer <= 0.0)
            state.lookTimer = 1.0 + 5.0 * k + world.randomUnit();
        return;
    }
    if (state.lookTimer == 0.0)
        state.lookTimer = 5.0 + 3.0 * world.randomUnit();
    state.lookTimer -= dt;
    if (state.lookTimer <= 0.0) {
        state.lookTimer = -1.0;
        state.awayTimer = 3.0 + 0.25 * v + 2.0 * world.randomUnit();
    }
}

} // namespace

// Returns true in either case, since the object's own position stands in for a missing bone.
bool boneWorldPosition(GameObject& object, const char* bone, Vector3& out)
{
    Pose pose;
    const int32_t index = object.boneIndex(bone);
    if (index < 0 || !object.boneWorldMatrix(index, pose))
        object.worldMatrix(pose);
    out = pose.translation;
    return true;
}

void chooseLookTarget(Model& object, LookTargetState& state, double dt)
{
    state.found = false;
    state.freeLook = true;
    ModelWorld& world = object.host().world();
    bool found = false;
    Vector3 target;
    // The dialog decides alone: when it has no target, the later choices are not tried.
    if (world.mainDialogAim(object, found, target)) {
        state.freeLook = false;
        state.found = found;
        if (found)
            state.target = target;
        state.lookTimer = 0.0;
        return;
    }
    if (object.getEyePoint(target)) {
        state.target = target;
        state.found = true;
        state.lookTimer = 0.0;
        return;
    }
    // Within 1.5 the look restarts at every choice; a new state's distance of 0 counts as near
    // too.
    if (state.distance < kNear)
        state.lookTimer = 0.0;
    GameObject* main = world.mainCharacter();
    if (!main || main == &object)
        return;
    stepTimers(state, world, dt);
    state.found = boneWorldPosition(*main, "bip01 head", state.target);
    auto* mainModel = dynamic_cast<Model*>(main);
    // An eye height of 1.5 lowers the target by 0.45.
    if (state.found && mainModel && object.host().cameraMode() == kCameraModeFirstPerson &&
        mainModel->controller() && mainModel->controller()->isCrouch())
        state.target.y -= kCrouchEyeShare * mainModel->getEyeHeight();
}

bool isTargetInRange(const Model& object, LookTargetState& state, Vector3& out, const Vector3& head,
                     float maxDistance)
{
    if (!state.found)
        return false;
    if (!state.freeLook) {
        out = state.target;
        return true;
    }
    if (maxDistance < 0.0f) {
        ModelCamera* camera = object.host().camera(object);
        if (!camera)
            return false;
        out = camera->position() - camera->direction() * kCameraAhead;
        return true;
    }
    const Vector3 d = state.target - head;
    // Stored before the limit is tested, so the timers follow distances beyond it as well.
    state.distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (maxDistance == 0.0f || state.distance > maxDistance || state.lookTimer < 0.0)
        return false;
    out = state.target;
    return true;
}

} // namespace qm
