/*
 * Turns a joint descriptor into a Bullet constraint and manages its stay in the scene's world.
 * create chooses a maker by joint type, sets the breaking limit and passes the constraint to a
 * BulletJoint, whose constructor adds it to the world and wakes the joined bodies. It leaves the
 * world on destruction or earlier, when one of its actors is detached, and inWorld_ makes a second
 * removal harmless. Force limits are multiplied by the scene's largest timestep, because Bullet
 * expects impulses.
 */
#include "platform/physics/bullet/BulletJoint.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/CableConstraints.h"

namespace qm::phys::bullet {

namespace {

// With both limits at or above this, create sets no threshold and the joint does not break.
constexpr float kNoBreak = 3.0e38f;

// A missing actor means the joint is tied to the world: Bullet's shared fixed body sits at the
// identity, so that side's anchor and axes act as world coordinates.
btRigidBody& bodyOf(Actor* actor)
{
    return actor ? *static_cast<BulletActor*>(actor)->body() : btTypedConstraint::getFixedBody();
}

// The joint frame of one side in its body's frame: origin at the anchor, the joint axis as
// column `axisColumn`, the normal as the next one.
btTransform frameOf(const JointDesc& d, int side, int axisColumn)
{
    btVector3 axis = toBt(d.localAxis[side]).safeNormalize();
    btVector3 normal = toBt(d.localNormal[side]);
    // Removes the part of the normal along the axis: axis (1, 0, 0) and normal (1, 1, 0) leave (0,
    // 1, 0).
    normal = (normal - axis * axis.dot(normal));
    // A normal that is zero or parallel to the axis leaves nothing to normalize, so some
    // perpendicular is taken instead.
    if (normal.length2() < 1e-8f) {
        btVector3 other;
        btPlaneSpace1(axis, normal, other);
    }
    normal.normalize();
    btVector3 cols[3];
    cols[axisColumn] = axis;
    cols[(axisColumn + 1) % 3] = normal;
    // Cyclic column order keeps the basis right-handed. With the axis in column 2, the normal is
    // column 0 and z cross x gives column 1.
    cols[(axisColumn + 2) % 3] = cols[axisColumn].cross(cols[(axisColumn + 1) % 3]);
    btMatrix3x3 basis(cols[0].x(), cols[1].x(), cols[2].x(), cols[0].y(), cols[1].y(), cols[2].y(), cols[0].z(),
                      cols[1].z(), cols[2].z());
    return btTransform(basis, toBt(d.localAnchor[side]));
}

std::unique_ptr<btTypedConstraint> makeRevolute(const JointDesc& d, btRigidBody& a, btRigidBody& b, float step)
{
    // Bullet hinges turn about the frame's z, hence column 2; the other constraints built from
    // frames here use x.
    auto hinge = std::make_unique<btHingeConstraint>(a, b, frameOf(d, 0, 2), frameOf(d, 1, 2));
    if (d.typeFlags & RevoluteLimitEnabled)
        hinge->setLimit(d.limitLow.value, d.limitHigh.value);
    // The motor limit is an impulse per step: force 100 with step 0.02 allows 2.
    if (d.typeFlags & RevoluteMotorEnabled)
        hinge->enableAngularMotor(true, d.motor.velTarget, d.motor.maxForce * step);
    return hinge;
}

std::unique_ptr<btTypedConstraint> makeSpherical(const JointDesc& d, btRigidBody& a, btRigidBody& b)
{
    bool twist = d.typeFlags & SphericalTwistLimitEnabled;
    bool swing = d.typeFlags & SphericalSwingLimitEnabled;
    // Without limits, holding the two anchors together is enough, and the axes play no part.
    if (!twist && !swing)
        return std::make_unique<btPoint2PointConstraint>(a, b, toBt(d.localAnchor[0]), toBt(d.localAnchor[1]));
    auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameOf(d, 0, 0), frameOf(d, 1, 0));
    float swingSpan = swing ? d.swingLimit.value : SIMD_HALF_PI;
    // The cone takes one symmetric twist span, so the larger side counts: -0.5 and 0.8 give 0.8
    // both ways. A limit that is not enabled gets a wide default.
    float twistSpan = twist ? std::max(std::fabs(d.twistLimitLow.value), std::fabs(d.twistLimitHigh.value)) : SIMD_PI;
    cone->setLimit(swingSpan, swingSpan, twistSpan);
    return cone;
}

// Free linear axes (x of the frame, or y and z) and free or locked rotation.
std::unique_ptr<btTypedConstraint> makeSixDof(const JointDesc& d, btRigidBody& a, btRigidBody& b, bool freeAlongAxis,
                                              bool freeAcrossAxis)
{
    // For Bullet a lower limit above the upper one frees an axis, and equal limits lock it. Linear
    // axes therefore start locked at 0 and are opened by 1 and -1.
    auto dof = std::make_unique<btGeneric6DofConstraint>(a, b, frameOf(d, 0, 0), frameOf(d, 1, 0), true);
    btVector3 lower(0, 0, 0), upper(0, 0, 0);
    if (freeAlongAxis)
        lower.setX(1), upper.setX(-1);
    if (freeAcrossAxis)
        lower.setY(1), upper.setY(-1), lower.setZ(1), upper.setZ(-1);
    dof->setLinearLowerLimit(lower);
    dof->setLinearUpperLimit(upper);
    dof->setAngularLowerLimit(btVector3(1, 1, 1));
    dof->setAngularUpperLimit(btVector3(-1, -1, -1));
    return dof;
}

std::unique_ptr<btTypedConstraint> makeSlider(const JointDesc& d, btRigidBody& a, btRigidBody& b, bool freeTurn)
{
    auto slider = std::make_unique<btSliderConstraint>(a, b, frameOf(d, 0, 0), frameOf(d, 1, 0), true);
    slider->setLowerLinLimit(1);
    slider->setUpperLinLimit(-1);
    // Prismatic joints lock the turn about the slide axis with 0 and 0, cylindrical ones free it
    // with crossed limits.
    slider->setLowerAngLimit(freeTurn ? 1.0f : 0.0f);
    slider->setUpperAngLimit(freeTurn ? -1.0f : 0.0f);
    return slider;
}

std::unique_ptr<btTypedConstraint> makeConstraint(const JointDesc& d, btRigidBody& a, btRigidBody& b, float step)
{
    switch (d.type) {
    case JointType::Revolute: return makeRevolute(d, a, b, step);
    case JointType::Spherical: return makeSpherical(d, a, b);
    case JointType::Prismatic: return makeSlider(d, a, b, false);
    case JointType::Cylindrical: return makeSlider(d, a, b, true);
    case JointType::Fixed: return std::make_unique<btFixedConstraint>(a, b, frameOf(d, 0, 0), frameOf(d, 1, 0));
    case JointType::PointOnLine: return makeSixDof(d, a, b, true, false);
    case JointType::PointInPlane: return makeSixDof(d, a, b, false, true);
    case JointType::Distance: return makeDistanceConstraint(d, a, b);
    case JointType::Pulley: return makePulleyConstraint(d, a, b);
    }
    // Reached for a type outside the cases above; create then returns null and adds nothing to the
    // world.
    return nullptr;
}

} // namespace

std::unique_ptr<BulletJoint> BulletJoint::create(BulletScene& scene, const JointDesc& desc)
{
    float step = scene.desc().maxTimestep;
    auto constraint = makeConstraint(desc, bodyOf(desc.actors[0]), bodyOf(desc.actors[1]), step);
    if (!constraint)
        return nullptr;
    // Bullet has one breaking threshold, so the smaller limit decides: force 500, torque 800 and
    // step 0.02 give 10.
    if (desc.maxForce < kNoBreak || desc.maxTorque < kNoBreak)
        constraint->setBreakingImpulseThreshold(std::min(desc.maxForce, desc.maxTorque) * step);
    return std::make_unique<BulletJoint>(scene, desc, std::move(constraint));
}

BulletJoint::BulletJoint(BulletScene& scene, const JointDesc& desc, std::unique_ptr<btTypedConstraint> constraint)
    : scene_(scene), desc_(desc), constraint_(std::move(constraint))
{
    // The second argument turns off collisions between the two joined bodies unless the descriptor
    // enables them.
    scene_.world().addConstraint(constraint_.get(), (desc_.jointFlags & JointCollisionEnabled) == 0);
    inWorld_ = true;
    // A sleeping body would not react to the new constraint until something else woke it.
    for (Actor* actor : desc_.actors)
        if (actor)
            static_cast<BulletActor*>(actor)->body()->activate(true);
}

// The world keeps a plain pointer to the constraint, so it is taken out before the member frees
// it.
BulletJoint::~BulletJoint() { removeFromWorld(); }

Scene& BulletJoint::scene() { return scene_; }

// Bullet disables a constraint once its threshold is exceeded, which is how a break shows here.
bool BulletJoint::isBroken() const { return detached_ || !constraint_->isEnabled(); }

void BulletJoint::removeFromWorld()
{
    if (inWorld_)
        scene_.world().removeConstraint(constraint_.get());
    inWorld_ = false;
}

void BulletJoint::detachActor(const BulletActor& actor)
{
    for (Actor*& a : desc_.actors)
        if (a == &actor) {
            // The constraint refers to the actor's body, so it must leave the world before that
            // body goes. The loop continues, so an actor on both sides is cleared from both.
            removeFromWorld();
            a = nullptr;
            detached_ = true;
        }
}

} // namespace qm::phys::bullet
