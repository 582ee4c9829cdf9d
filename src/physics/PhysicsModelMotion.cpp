// How a physics model and its owner move each other: poses both ways, bone followers, the
// character controller's step with gravity, ground tests, impulses and rescaling.
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsPose.h"
#include "physics/PhysicsScene.h"
#include "physics/RigitBuilder.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Controller.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm {

namespace {

// Inclusive limit on each axis, both for a pose about to be set and for a controller's pending
// move.
constexpr float kMaxCoordinate = 1000.0f;
// controllerStep takes dt times this off the move as a distance. The pending move is cleared after
// each step, so no falling speed builds up: the descent is a steady 9.81 units per second until
// the clamp cuts in.
constexpr float kGravity = 9.81f;
// Limits one step's displacement on each axis, gravity included: a step of 1 second would fall
// 9.81 and is held at 5.
constexpr float kMaxMove = 5.0f;
// Compared with a squared length, so it stands for a move 0.01 units long.
constexpr float kMoveEpsilon = 0.0001f;
constexpr uint32_t kNpcMoveGroups = 157;   // groups 0, 2, 3, 4, 7
constexpr uint32_t kOtherMoveGroups = 187; // groups 0, 1, 3, 4, 5, 7
constexpr float kMinMoveDistance = 0.000001f;
constexpr float kGroundRatio = 1.15f;

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool withinWorld(const Vector3& v)
{
    // A NaN compares false here, so it counts as outside the world, as an infinity does.
    return std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate && std::fabs(v.z) <= kMaxCoordinate;
}

// NaN rows and translations, and translations out of the world, are never applied.
bool acceptablePose(const Pose& pose)
{
    for (const Vector3& row : pose.rotation.row)
        if (std::isnan(row.x) || std::isnan(row.y) || std::isnan(row.z))
            return false;
    return !std::isnan(pose.translation.x) && !std::isnan(pose.translation.y) && !std::isnan(pose.translation.z) &&
           withinWorld(pose.translation);
}

Vector3 controllerPosition(const phys::Controller& controller)
{
    double p[3];
    controller.filteredPosition(p);
    return {float(p[0]), float(p[1]), float(p[2])};
}

} // namespace

// Places one element, by the kind of SDK object behind it. A refused pose, an index out of range
// and a BUSY element give a quiet false; a running simulation or a missing SDK object is logged as
// well.
bool PhysicsModel::setElementPose(size_t index, const Pose& pose)
{
    if (!acceptablePose(pose))
        return false;
    if (simulating())
        return Log::error(
            "PANIC: Try to move physics actor while physics simulation in progress. use delayed actions instead");
    if (index >= elements_.size() || elements_[index].has(PhysicsElement::BUSY))
        return false;
    PhysicsElement& element = elements_[index];
    if (element.has(PhysicsElement::CONTROLLER)) {
        if (!element.controller)
            return Log::error(" Can't move character controller world pose: Controller not created");
        // A controller takes the position only; the rotation of the pose is dropped.
        const double position[3] = {pose.translation.x, pose.translation.y, pose.translation.z};
        element.controller->reportSceneChanged();
        element.controller->setPosition(position);
        element.controller->reportSceneChanged();
        // Displacement gathered before the placement must not be added on top of the new position
        // at the next controller step.
        element.pendingMove = {};
        return true;
    }
    if (!element.actor) {
        // The flag makes later calls leave at the check above, so the missing actor is logged once
        // and not at every placement. followBones skips the element for the same flag.
        element.flags |= PhysicsElement::BUSY;
        return Log::error(" Can't move actor world pose: Actor not created");
    }
    if (element.has(PhysicsElement::KINEMATIC_MOVES))
        element.actor->moveGlobalPose(toPhys(pose));
    else
        element.actor->setGlobalPose(toPhys(pose));
    return true;
}

// Reads an element's pose from its SDK object. An element that is not CREATED gives a quiet false,
// and `out` is written only on success.
bool PhysicsModel::getElementPose(size_t index, Pose& out)
{
    if (simulating())
        return Log::error("PANIC: Try to get position physics actor while physics simulation in progress. use "
                          "delayed actions instead");
    if (index >= elements_.size() || !elements_[index].has(PhysicsElement::CREATED))
        return false;
    const PhysicsElement& element = elements_[index];
    if (element.has(PhysicsElement::CONTROLLER)) {
        if (!element.controller)
            return Log::error(" Can't get character controller world pose: Controller not created");
        // A controller has no rotation to give: only the translation is filled in, the rest keeps
        // the defaults of Pose.
        out = Pose{};
        out.translation = controllerPosition(*element.controller);
        return true;
    }
    if (!element.actor) {
        if (missingActorReported_)
            return false;
        missingActorReported_ = true;
        return Log::error(" Can't get actor world pose: Actor not created");
    }
    out = fromPhys(element.actor->globalPose());
    return true;
}

phys::Actor* PhysicsModel::controllerActor(size_t index)
{
    if (simulating()) {
        Log::error("PANIC: Try to get controller physics actor while physics simulation in progress. use delayed "
                   "actions instead");
        return nullptr;
    }
    return index < elements_.size() ? elements_[index].bodyActor() : nullptr;
}

// The result is unscaled and callers multiply it by scale_.y. With radius 0.3, height 1.2 and skin
// 0.025 it is 0.3 + 0.6 + 0.025 = 0.925. setWorldPose adds it and poseOwnerFromController
// subtracts it, so both must use the same value or the owner drifts vertically with each round
// trip.
float PhysicsModel::controllerLift(const KzPhysicsRigit& rigit) const
{
    const PhysicsScene* scene = physicsScene();
    return rigit.radius() + rigit.height() / 2 + (scene ? scene->skinWidth() : 0.0f);
}

// Moves the body to its owner's pose. A model with a valid master places that element alone;
// otherwise every element is placed. The first element that is not created or has no rigit data
// ends the walk with false, and elements placed before it stay moved. A pose refused by
// setElementPose also gives false, but the walk goes on.
bool PhysicsModel::setWorldPose(const Pose& matrix, const FrameTimeStep& step)
{
    const bool masterOnly = masterIndex_ >= 0 && size_t(masterIndex_) < elements_.size();
    const size_t first = masterOnly ? size_t(masterIndex_) : 0;
    const size_t end = masterOnly ? first + 1 : elements_.size();
    bool result = true;
    for (size_t i = first; i < end; ++i) {
        if (!elements_[i].has(PhysicsElement::CREATED) || !headerInMemory() || i >= data()->rigits.size())
            return false;
        const KzPhysicsRigit& rigit = *data()->rigits[i];
        Pose target = matrix;
        if (has(HAS_CONTROLLER)) {
            target.translation.y += controllerLift(rigit) * scale_.y;
        } else {
            // Only the offset goes through the scaled rows; the target keeps the rotation of the
            // given matrix. With no rotation, a scale_.y of 2 and a rigit offset of (0, 1, 0), the
            // element lands 2 units above the owner.
            Pose scaled = matrix;
            scaled.rotation.row[0] = scaled.rotation.row[0] * scale_.x;
            scaled.rotation.row[1] = scaled.rotation.row[1] * scale_.y;
            scaled.rotation.row[2] = scaled.rotation.row[2] * scale_.z;
            Vector3 offset = rigit.rigitToParent.translation;
            rotateVector(offset, scaled);
            target.translation = matrix.translation + offset;
        }
        // Without this restart poseOwnerFromController would glide the owner from the old position
        // to the new one.
        smoother_.reset(target.translation, step.game.time);
        if (!setElementPose(i, target))
            result = false;
    }
    return result;
}

// The reverse of setWorldPose for a controller model: the owner follows the smoothed controller
// position, lowered by the scaled lift. Only the translation of `owner` is written, so its
// rotation stays the caller's.
bool PhysicsModel::poseOwnerFromController(Pose& owner, const FrameTimeStep& step)
{
    if (!has(HAS_CONTROLLER) || masterIndex_ < 0 || size_t(masterIndex_) >= elements_.size() ||
        !elements_[size_t(masterIndex_)].has(PhysicsElement::CREATED) || !headerInMemory() ||
        size_t(masterIndex_) >= data()->rigits.size())
        return false;
    const float offset = -controllerLift(*data()->rigits[size_t(masterIndex_)]) * scale_.y;
    Pose at;
    if (!getElementPose(size_t(masterIndex_), at)) {
        flags_ |= INITIALISING;
        return false;
    }
    // The target goes in before the update, so the value read below already takes this step's
    // controller position into account.
    smoother_.setTarget(at.translation, step.game.time);
    smoother_.update(step.game.time);
    owner.translation = smoother_.value + Vector3{0, offset, 0};
    return true;
}

// Combines the rigit's modelFromRigit with the master element's current pose. `out` is left
// untouched on failure.
bool PhysicsModel::getMasterPose(Pose& out)
{
    Pose pose;
    if (masterIndex_ < 0 || size_t(masterIndex_) >= elements_.size() || !getElementPose(size_t(masterIndex_), pose) ||
        !headerInMemory() || size_t(masterIndex_) >= data()->rigits.size())
        return false;
    out = data()->rigits[size_t(masterIndex_)]->modelFromRigit;
    multiplyPoses(out, pose);
    return true;
}

// Carries owner movement to the elements that hang on bones, and to slaves when asked. An element
// is set only when its bone moved or a refresh was requested, which spares the SDK needless pose
// changes.
void PhysicsModel::followBones(bool includeSlaves)
{
    if (!has(HAS_SLAVES) && !has(HAS_BONE_KINEMATIC))
        return;
    GameObject* ownerObject = this->ownerObject();
    PhysicsOwner* owner = this->owner();
    for (size_t i = 0; i < elements_.size(); ++i) {
        PhysicsElement& element = elements_[i];
        const bool follows = element.has(PhysicsElement::BONE_KINEMATIC) ||
                             (includeSlaves && element.has(PhysicsElement::SLAVE));
        if (!follows || !element.has(PhysicsElement::CREATED) || element.has(PhysicsElement::BUSY))
            continue;
        if (!ownerObject || !headerInMemory() || i >= data()->rigits.size())
            return;
        const KzPhysicsRigit& rigit = *data()->rigits[i];
        // With -1, for a rigit without a bone name, the owner's own world matrix is used, and
        // physicsPoseChanged is asked about the owner itself.
        const int32_t bone = rigit.bone.empty() ? -1 : ownerObject->boneIndex(rigit.bone.c_str());
        Pose world;
        // A matrix that cannot be had leaves POSE_REFRESH set, so the request waits for a later
        // call.
        if (bone >= 0 ? !ownerObject->boneWorldMatrix(bone, world) : !ownerObject->worldMatrix(world))
            continue;
        const bool changed = owner && owner->physicsPoseChanged(bone);
        if (!changed && !element.has(PhysicsElement::POSE_REFRESH))
            continue;
        element.flags &= ~PhysicsElement::POSE_REFRESH;
        // The rigit's offset comes first and the bone's or owner's world pose is applied to it;
        // the order of the two matters.
        Pose pose = rigit.rigitToParent;
        multiplyPoses(pose, world);
        setElementPose(i, pose);
    }
}

void PhysicsModel::refreshPoses()
{
    for (PhysicsElement& element : elements_)
        element.flags |= PhysicsElement::POSE_REFRESH;
}

// Stores the scale first, so it holds for later offsets and lifts even when the resize stops
// early. Only capsule and box controllers are resized here. An element without its SDK object ends
// the walk with false, leaving earlier ones resized.
bool PhysicsModel::setScale(const Vector3& scale)
{
    scale_ = scale;
    const char* rigitName = "NULL";
    try {
        for (size_t i = 0; i < elements_.size(); ++i) {
            if (!headerInMemory() || i >= data()->rigits.size())
                return false;
            const KzPhysicsRigit& rigit = *data()->rigits[i];
            // Kept outside the try block so that the message can name the rigit being resized when
            // the exception came.
            rigitName = rigit.id.c_str();
            PhysicsElement& element = elements_[i];
            if (!element.hasSdkObject())
                return false;
            const bool sized = rigit.type() == RigitType::Capsule || rigit.type() == RigitType::Box;
            if (element.controller && sized)
                applyRigitScale(rigit, scale, *element.controller);
        }
    } catch (const std::exception&) {
        const GameObject* owner = ownerObject();
        return Log::error("Run-time Exception: Can't resize actor [%s] of physics model [%s] (owned by object [%s])",
                          rigitName, displayName(), owner ? owner->name() : "NULL");
    }
    return true;
}

bool PhysicsModel::move(const Vector3& displacement)
{
    if (!has(HAS_CONTROLLER))
        return Log::error("Fail to move physics model [%s]: Model must be CONTROLLER", displayName());
    // Calls between two controller steps add up: (1, 0, 0) and then (0, 0, 2) become one move of
    // (1, 0, 2). Nothing reaches the SDK until updateController runs.
    if (masterIndex_ >= 0 && size_t(masterIndex_) < elements_.size())
        elements_[size_t(masterIndex_)].pendingMove = elements_[size_t(masterIndex_)].pendingMove + displacement;
    return true;
}

// Runs the master's controller step with the game clock's step. Without a created master there is
// nothing to do, which counts as success.
bool PhysicsModel::updateController(const FrameTimeStep& step)
{
    if (masterIndex_ < 0 || size_t(masterIndex_) >= elements_.size() ||
        !elements_[size_t(masterIndex_)].has(PhysicsElement::CREATED))
        return true;
    return controllerStep(elements_[size_t(masterIndex_)], float(step.game.step));
}

bool PhysicsModel::controllerStep(PhysicsElement& element, float dt)
{
    if (simulating())
        return Log::error("PANIC: Try to update physics  physics actor controller while physics simulation in "
                          "progress. use delayed actions instead");
    if (!element.has(PhysicsElement::CONTROLLER) || !element.controller)
        return false;
    // A reference: clearing it below clears the element's pending move, so each displacement is
    // used once.
    Vector3& move = element.pendingMove;
    // A NaN or a jump out of the world is dropped for this step (hits of that move go too),
    // before gravity and the clamp could turn it into a plausible step.
    if (!finite(move) || !withinWorld(move)) {
        move = {};
        return true;
    }
    // Tested before gravity is added, so only a requested move can end the suspension. While it
    // lasts, a move of at most 0.01 is still carried out, without falling, and is too short to
    // need the clamp.
    if (dot(move, move) > kMoveEpsilon)
        flags_ &= ~GRAVITY_SUSPENDED;
    if (!has(GRAVITY_SUSPENDED)) {
        // With a dt of 0.02 this lowers the move by about 0.196.
        move.y -= dt * kGravity;
        move = {std::clamp(move.x, -kMaxMove, kMaxMove), std::clamp(move.y, -kMaxMove, kMaxMove),
                std::clamp(move.z, -kMaxMove, kMaxMove)};
    }
    // Reached by a suspended controller nobody moves, or by a zero dt without a request. ON_GROUND
    // keeps its last value, as no collision was tested.
    if (dot(move, move) == 0.0f) {
        move = {};
        return true;
    }
    element.controller->reportSceneChanged();
    const uint32_t groups = element.has(PhysicsElement::NPC) ? kNpcMoveGroups : kOtherMoveGroups;
    const uint32_t collision = element.controller->move(toPhys(move), groups, kMinMoveDistance, 1.0f);
    // The downward pull of gravity is what makes a standing controller touch the ground at each
    // step and so keep this flag.
    if (collision & phys::CollisionDown)
        element.flags |= PhysicsElement::ON_GROUND;
    else
        element.flags &= ~PhysicsElement::ON_GROUND;
    move = {};
    return true;
}

// The height is the rigit's own, without scale_. A zero makes the probe in isOnGround answer
// false.
float PhysicsModel::controllerHeight()
{
    if (!has(HAS_CONTROLLER) || masterIndex_ < 0 || !headerInMemory() ||
        size_t(masterIndex_) >= data()->rigits.size())
        return 0.0f;
    return data()->rigits[size_t(masterIndex_)]->height();
}

// Without `probe` it answers from the last controller step; with it, a ray is cast down from the
// owner's position, so the answer does not depend on a step having run.
bool PhysicsModel::isOnGround(bool probe)
{
    if (!has(HAS_CONTROLLER))
        return false;
    if (!probe)
        return masterIndex_ >= 0 && size_t(masterIndex_) < elements_.size() &&
               elements_[size_t(masterIndex_)].has(PhysicsElement::ON_GROUND);
    const float h = controllerHeight();
    GameObject* owner = ownerObject();
    PhysicsScene* scene = physicsScene();
    Pose world;
    // The height test also guards the division below.
    if (h <= 0.0f || !owner || !scene || !owner->worldMatrix(world))
        return false;
    Vector3 normal;
    // The ray reaches two heights, beyond the accepted limit: for a height of 1.8 it is 3.6 long,
    // and ground nearer than 2.07 counts.
    const float distance = scene->raycastClosest(world.translation, {0, -1, 0}, normal, 2 * h, 0xffffffffu);
    return distance / h < kGroundRatio;
}

// Calls `apply` on each plain actor. Controllers and elements without an actor are skipped and
// turn the result false, while the others still get the call; false therefore does not mean that
// nothing was applied.
bool PhysicsModel::applyToActors(const char* what, const std::function<void(phys::Actor&)>& apply)
{
    bool result = true;
    for (PhysicsElement& element : elements_) {
        if (element.has(PhysicsElement::CONTROLLER) || !element.actor) {
            result = false;
            continue;
        }
        if (simulating()) {
            result = Log::error("PANIC: Try to apply %s on actor while physics simulation in progress. use delayed "
                                "actions instead",
                                what);
            continue;
        }
        apply(*element.actor);
    }
    return result;
}

bool PhysicsModel::applyImpulse(const Vector3& torque)
{
    // Each actor gets the same torque, taken in its own local frame.
    return applyToActors("impulse", [&](phys::Actor& actor) {
        actor.addLocalTorque(toPhys(torque), phys::ForceMode::SmoothVelocityChange, true);
    });
}

bool PhysicsModel::applyImpulseAtPoint(const Vector3& point, const Vector3& force)
{
    // The point is local to each actor, so in a model of several actors it names a different world
    // position for each.
    return applyToActors("impulse", [&](phys::Actor& actor) {
        actor.addForceAtLocalPos(toPhys(force), toPhys(point), phys::ForceMode::SmoothImpulse, true);
    });
}

} // namespace qm
