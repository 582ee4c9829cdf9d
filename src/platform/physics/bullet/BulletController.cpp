/*
 * Moves a character by sweeping its convex shape through the world and placing a kinematic actor
 * where the sweeps end. Each move starts from the stored position, goes through sweep and slide,
 * which advance a working position and may report hits to the user's callback, and ends in place,
 * which stores the result and moves the actor. The group mask is kept in a member for the length
 * of the move because the sweeps read it from there. Setting a position directly bypasses the
 * sweeps.
 */
#include "platform/physics/bullet/BulletController.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/ControllerHitReport.h"
#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/BulletShape.h"

namespace qm::phys::bullet {

// Written by sweep only when it returns true; the normal is a unit vector in world space. It stays
// outside the unnamed namespace because the header declares it.
struct SweepHit {
    BulletShape* shape = nullptr;
    Vec3 point;
    Vec3 normal;
};

namespace {

// Limits how many surfaces one sideways move can turn along; any distance left after that is
// dropped.
constexpr int kSlideIterations = 4;

// Filters in two stages: needsCollision drops whole bodies without calling Bullet's own group
// filter, and addSingleResult drops single shapes, since groups and collision flags are per shape.
class ClosestSweep final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    ClosestSweep(const BulletActor& self, const btVector3& from, const btVector3& to, std::uint32_t groups)
        : ClosestConvexResultCallback(from, to), self_(self), groups_(groups), dir_((to - from).normalized())
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        BulletActor* other = BulletActor::of(proxy);
        return other && other != &self_ && !other->hasTriggerShape();
    }

    // Returning the current closest fraction rejects a hit and lets the search go on. The group is
    // range-checked before it serves as a shift count. Group 3 passes with a mask of 8, as 8 >> 3
    // leaves bit 0 set.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorld) override
    {
        BulletActor* other = BulletActor::of(result.m_hitCollisionObject);
        BulletShape& shape = other->shapeAt(result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1);
        btVector3 normal = normalInWorld ? result.m_hitNormalLocal
                                         : result.m_hitCollisionObject->getWorldTransform().getBasis()
                                               * result.m_hitNormalLocal;
        // Shapes behind the move (already touching, moving away) do not stop it.
        if (normal.dot(dir_) >= 0 || result.m_hitFraction > m_closestHitFraction
            || (shape.flags() & ShapeDisableCollision) || shape.group() >= kGroupCount
            || !((groups_ >> shape.group()) & 1u))
            return m_closestHitFraction;
        // Set only for accepted hits, so it stays paired with the closest fraction kept by the
        // base class.
        hitShape = &shape;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorld);
    }

    BulletShape* hitShape = nullptr;

private:
    const BulletActor& self_;
    std::uint32_t groups_;
    btVector3 dir_;
};

Vec3 toVec(const double p[3]) { return {float(p[0]), float(p[1]), float(p[2])}; }

ActorDesc controllerActor(const ControllerDesc& desc)
{
    ActorDesc actor;
    actor.hasBody = true;
    actor.body.flags = BodyKinematic | BodyDisableGravity;
    actor.globalPose.pos = toVec(desc.position);
    actor.userData = desc.userData;
    ShapeDesc shape;
    shape.type = desc.kind == ControllerDesc::Kind::Capsule ? ShapeType::Capsule : ShapeType::Box;
    shape.radius = desc.radius;
    shape.height = desc.height;
    shape.dimensions = desc.extents;
    shape.userData = desc.userData;
    actor.shapes.push_back(shape);
    return actor;
}

} // namespace

BulletController::BulletController(BulletScene& scene, const ControllerDesc& desc) : scene_(scene), desc_(desc)
{
    // A refused actor arrives as null and stays null through the cast. Moving, placing and
    // resizing all use actor_, so hasActor has to be checked first.
    actor_ = static_cast<BulletActor*>(scene_.createActor(controllerActor(desc)));
    std::copy(desc.position, desc.position + 3, position_);
    std::copy(desc.position, desc.position + 3, filtered_);
}

Actor& BulletController::actor() { return *actor_; }

bool BulletController::sweep(Vec3& pos, Vec3 delta, SweepHit& hit)
{
    // A zero move ends here, before the direction is normalized and the travel divided by the
    // length.
    float len = length(delta);
    if (len <= 0)
        return false;
    // The cast relies on controllerActor making only a capsule or a box.
    auto* shape = static_cast<btConvexShape*>(actor_->bulletShape(0).collisionShape());
    btTransform from(btQuaternion::getIdentity(), toBt(pos));
    btTransform to(btQuaternion::getIdentity(), toBt(pos + delta));
    ClosestSweep callback(*actor_, from.getOrigin(), to.getOrigin(), activeGroups_);
    scene_.world().convexSweepTest(shape, from, to, callback);
    if (!callback.hasHit() || !callback.hitShape) {
        pos = pos + delta;
        return false;
    }
    // Stops short by the skin width so that the next sweep does not begin in contact: length 2,
    // fraction 0.5 and skin 0.1 give 0.9. The clamp keeps a close hit from pushing the shape
    // backwards.
    float travel = std::max(0.0f, float(callback.m_closestHitFraction) * len - desc_.skinWidth);
    pos = pos + delta * (travel / len);
    hit.shape = callback.hitShape;
    hit.point = fromBt(callback.m_hitPointWorld);
    hit.normal = fromBt(callback.m_hitNormalWorld.normalized());
    return true;
}

void BulletController::report(const SweepHit& hit, Vec3 delta)
{
    if (!desc_.hitReport)
        return;
    ControllerShapeHit h;
    h.controller = this;
    h.shape = hit.shape;
    h.worldPos = hit.point;
    h.worldNormal = hit.normal;
    h.length = length(delta);
    h.dir = h.length > 0 ? delta * (1.0f / h.length) : Vec3{};
    desc_.hitReport->onShapeHit(h);
}

std::uint32_t BulletController::slide(Vec3& pos, Vec3 side, float minDistance)
{
    std::uint32_t flags = 0;
    Vec3 remaining = side;
    for (int i = 0; i < kSlideIterations && length(remaining) > minDistance; ++i) {
        Vec3 start = pos;
        SweepHit hit;
        if (!sweep(pos, remaining, hit))
            break;
        flags |= CollisionSides;
        report(hit, remaining);
        // What was not travelled loses its part along the wall normal. With (0.5, 0, 0.5) left and
        // normal (-1, 0, 0), (0, 0, 0.5) remains.
        Vec3 left = remaining - (pos - start);
        // Flattened so that a sloping surface cannot turn sideways motion into vertical motion; a
        // purely vertical normal gives no direction to slide along and ends the loop.
        Vec3 n{hit.normal.x, 0, hit.normal.z};
        float nl = length(n);
        if (nl <= 0)
            break;
        n = n * (1.0f / nl);
        remaining = left - n * dot(left, n);
        remaining.y = 0;
    }
    return flags;
}

std::uint32_t BulletController::move(Vec3 displacement, std::uint32_t activeGroups, float minDistance, float sharpness,
                                     const GroupsMask*)
{
    if (scene_.refuseWhileSimulating("Controller::move: the scene is simulating"))
        return 0;
    activeGroups_ = activeGroups;
    std::uint32_t flags = 0;
    Vec3 pos = toVec(position_);
    Vec3 side{displacement.x, 0, displacement.z};
    // The step lift applies only to a real sideways move, and the down pass takes the same amount
    // back. With offset 0.3 and a vertical displacement of -0.1, the passes are 0.3 up and 0.4
    // down.
    float stepUp = length(side) > minDistance ? desc_.stepOffset : 0.0f;
    SweepHit hit;
    Vec3 up{0, std::max(displacement.y, 0.0f) + stepUp, 0};
    // The sweep stands first because it must advance pos in any case. A ceiling met by the step
    // lift alone is not reported.
    if (sweep(pos, up, hit) && displacement.y > 0) {
        flags |= CollisionUp;
        report(hit, up);
    }
    Vec3 beforeSide = pos;
    flags |= slide(pos, side, minDistance);
    Vec3 down{0, -(std::max(-displacement.y, 0.0f) + stepUp), 0};
    if (sweep(pos, down, hit)) {
        // The normal's y is the cosine of the slope angle, so the limit is a cosine too: with
        // 0.707, a 60 degree slope (0.5) is refused.
        if (stepUp > 0 && hit.normal.y < desc_.slopeLimit && hit.normal.y > 0) {
            // Too steep to walk onto: the sideways part is refused.
            pos = beforeSide;
            flags |= CollisionSides;
            // pos is back at the raised point before the slide, so the descent has to be repeated
            // from there.
            sweep(pos, down, hit);
        }
        flags |= CollisionDown;
        report(hit, down);
    }
    place(pos, sharpness);
    return flags;
}

void BulletController::place(Vec3 pos, float sharpness)
{
    double target[3] = {pos.x, pos.y, pos.z};
    double k = std::clamp(double(sharpness), 0.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        position_[i] = target[i];
        // Covers the share k of the remaining gap: from 0 towards 4 with 0.25 it gives 1, then
        // 1.75. A sharpness of 1 follows exactly, 0 freezes the filtered position.
        filtered_[i] += (target[i] - filtered_[i]) * k;
    }
    Pose pose;
    pose.pos = pos;
    actor_->moveGlobalPose(pose);
}

void BulletController::setPosition(const double position[3])
{
    std::copy(position, position + 3, position_);
    // The filtered position jumps too, so no easing carries over from the old place.
    std::copy(position, position + 3, filtered_);
    Pose pose;
    pose.pos = toVec(position);
    actor_->setGlobalPose(pose);
}

void BulletController::position(double out[3]) const { std::copy(position_, position_ + 3, out); }

void BulletController::filteredPosition(double out[3]) const { std::copy(filtered_, filtered_ + 3, out); }

void BulletController::setRadius(float radius)
{
    desc_.radius = radius;
    actor_->bulletShape(0).setCapsule(desc_.radius, desc_.height);
}

void BulletController::setHeight(float height)
{
    desc_.height = height;
    actor_->bulletShape(0).setCapsule(desc_.radius, desc_.height);
}

void BulletController::setExtents(Vec3 extents)
{
    desc_.extents = extents;
    actor_->bulletShape(0).setBoxDimensions(extents);
}

} // namespace qm::phys::bullet
