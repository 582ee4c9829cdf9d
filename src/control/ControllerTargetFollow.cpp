/*
 * Steers a mover after another model, which is held by id and looked up again through the target
 * world at each use. computeGoal() runs on a timer: it checks the distance, searches a circle
 * around the model for a walkable place, turns the goal towards the model and then decides whether
 * the result differs enough from the current goal. checkFollowDistance() separately chooses
 * between walking and running. Without a found model these methods return false and leave the
 * caller's values alone.
 */
#include "control/ControllerTargetFollow.h"

#include "control/CharacterSettings.h"
#include "control/TargetWorld.h"
#include "core/log/Log.h"
#include "core/math/VectorMath.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/time/FrameTimeStep.h"

#include <cmath>

namespace qm {

namespace {

// 32 places of pi / 16 each make one full turn, so the count and the step have to change together.
constexpr int32_t kPlaces = 32;
constexpr float kPlaceStep = 0.19634955f; // pi / 16
constexpr float kNearFactor = 0.6f;

float distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

ControllerTarget_FOLLOW::ControllerTarget_FOLLOW(const char* objectName, float followDistance, float runDistance)
    : followDistance_(followDistance), runDistance_(runDistance)
{
    const char* name = objectName ? objectName : "";
    TargetWorld* world = targetWorld();
    objectId_ = world ? world->findModel(name) : 0;
    if (!objectId_) {
        Log::error("Can't find game object with name [%s]", name);
        Log::error("Expected object [%s] for character target (follow mode)", name);
    }
}

bool ControllerTarget_FOLLOW::objectPosition(Vector3& out) const
{
    Pose pose;
    TargetWorld* world = targetWorld();
    if (!objectId_ || !world || !world->modelPose(objectId_, pose))
        return false;
    out = pose.translation;
    return true;
}

bool ControllerTarget_FOLLOW::computeGoal(const FrameTimeStep& step, Pose& goal, const Pose& own,
                                          const Pose& currentGoal, bool refresh)
{
    // A new or freshly loaded target starts at -1, which becomes 0 here, so the first goal also
    // waits a whole update period.
    if (timer_ < 0.0)
        timer_ = 0.0;
    timer_ += step.game.step;
    if (timer_ < double(companionSettings().updatePeriod))
        return false;
    // Restarted before the checks below, so an attempt that finds no goal is repeated only after
    // another period.
    timer_ = 0.0;
    // Worked on as a copy, so that each early return leaves the caller's goal untouched.
    Pose work = goal;
    TargetWorld* world = targetWorld();
    Pose object;
    if (!objectId_ || !world || !world->modelPose(objectId_, object))
        return false;
    const float dist = distance(object.translation, own.translation);
    // With the default distances 1 and 5 this is 0.6 * 6 = 3.6. At 3 no goal is made; at 4 one is
    // made only without refresh; from 5 on both cases go ahead.
    const float near = kNearFactor * (followDistance_ + runDistance_);
    if (dist <= near || (dist < runDistance_ && refresh))
        return false;
    if (!world->gridReady(objectId_))
        return false;
    if (!placeAround(object, work.translation))
        return false;
    // The facing is taken from where the mover stands now, not from the place it will reach.
    followAim(work, own, true);
    // Without refresh, a place within the same near distance of the current goal is dropped, so
    // small moves of the followed model do not restart the walk.
    if (!refresh && distance(work.translation, currentGoal.translation) <= near)
        return false;
    goal = work;
    return true;
}

// The first walkable place on the circle of the follow distance, in the object's frame.
bool ControllerTarget_FOLLOW::placeAround(const Pose& object, Vector3& out) const
{
    TargetWorld* world = targetWorld();
    for (int32_t i = 0; i < kPlaces; ++i) {
        const float angle = float(i) * kPlaceStep;
        // Before the rotation, place 0 lies on the z axis and place 8 (pi / 2) on the x axis, each
        // at the follow distance.
        Vector3 offset{std::sin(angle) * followDistance_, 0.0f, std::cos(angle) * followDistance_};
        rotateVector(offset, object);
        Vector3 candidate = object.translation + offset;
        if (world->isOnPathGrid(objectId_, candidate)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

bool ControllerTarget_FOLLOW::checkFollowDistance(const Pose& own, bool& running) const
{
    Vector3 position;
    if (!objectPosition(position))
        return false;
    const float dist = distance(position, own.translation);
    // Two thresholds keep the gait from flickering. With a run distance of 5 and a coefficient of
    // 1.5, a walker starts running beyond 7.5 and a runner walks again at 5 or less.
    const float threshold = running ? runDistance_ : companionSettings().runDistanceCoefficient * runDistance_;
    running = dist > threshold;
    return true;
}

bool ControllerTarget_FOLLOW::followAim(Pose& goal, const Pose& own, bool force) const
{
    Vector3 position;
    if (!objectPosition(position))
        return false;
    const Vector3 facing = horizontalDirection(own.translation, position);
    // Standing on the object: no direction, the goal keeps its facing.
    if (facing == Vector3{})
        return false;
    if (!force && std::fabs(dot(facing, own.rotation.row[0])) > companionSettings().maxSinAngle)
        return false;
    goal.rotation.row[0] = facing;
    goal.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    goal.rotation.row[2] = normalisedOrZero({facing.z, 0.0f, -facing.x});
    return true;
}

int32_t ControllerTarget_FOLLOW::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(objectId_).f32(followDistance_).f32(runDistance_);
    return out.result();
}

int32_t ControllerTarget_FOLLOW::read(DataStream& stream)
{
    StreamReader in(stream);
    const uint32_t id = in.u32();
    const float follow = in.f32();
    const float run = in.f32();
    if (in.failed())
        return -1;
    objectId_ = id;
    followDistance_ = follow;
    runDistance_ = run;
    // The timer is not saved, so a loaded target begins a new period.
    timer_ = -1.0;
    return 12;
}

} // namespace qm
