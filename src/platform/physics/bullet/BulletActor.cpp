/*
 * Builds one Bullet rigid body from an actor descriptor and keeps it matched to the actor's
 * shapes. Construction order matters: shapes come first, then the flags and material read from
 * them, then the collision shape, the mass and the body, and last the body's collision flags and
 * sweep settings. Later shape edits arrive through shapesChanged, which redoes the shape-dependent
 * parts on the live body. Pose, velocity and force calls work directly on the body, which holds
 * the current motion state; desc_ keeps the starting values.
 */
#include "platform/physics/bullet/BulletActor.h"

#include <algorithm>
#include <numbers>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/BulletShape.h"

namespace qm::phys::bullet {

namespace {

const BodyDesc kNoBody{};

// The sphere swept for a fast body, as a share of its thinnest extent: inside the body, so
// one resting or sliding on a surface does not touch it.
constexpr float kSweptSphereShare = 0.5f;

// Compares without tolerance. A pose off by a rounding error counts as offset, so the shape still
// lands in the right place but gets a compound, which also turns off its sweep in thinnestExtent.
bool isIdentity(const Pose& p)
{
    return p.rows[0].x == 1 && p.rows[1].y == 1 && p.rows[2].z == 1 && p.rows[0].y == 0 && p.rows[0].z == 0
        && p.rows[1].x == 0 && p.rows[1].z == 0 && p.rows[2].x == 0 && p.rows[2].y == 0 && p.pos.x == 0
        && p.pos.y == 0 && p.pos.z == 0;
}

// Box dimensions are half sizes, hence the 8: 1, 2, 3 gives 48. A capsule's height is its cylinder
// part without the caps: radius 1 and height 2 give about 10.47. Other types count as 1, so their
// mass equals their density.
float volume(const ShapeDesc& s)
{
    constexpr float pi = std::numbers::pi_v<float>;
    switch (s.type) {
    case ShapeType::Sphere: return 4.0f / 3.0f * pi * s.radius * s.radius * s.radius;
    case ShapeType::Box: return 8.0f * s.dimensions.x * s.dimensions.y * s.dimensions.z;
    case ShapeType::Capsule: return pi * s.radius * s.radius * (s.height + 4.0f / 3.0f * s.radius);
    default: return 1.0f;
    }
}

} // namespace

BulletActor::BulletActor(BulletScene& scene, const ActorDesc& desc) : scene_(scene), desc_(desc)
{
    // At least one shape is required, since materialChanged takes the first one unconditionally.
    for (const ShapeDesc& s : desc_.shapes)
        shapes_.push_back(std::make_unique<BulletShape>(*this, s));
    desc_.shapes.clear(); // the shapes keep their own, current descriptors
    readShapeFlags();
    materialChanged();
    buildCollisionShape();
    // Bullet treats mass 0 as immovable by forces, which is what bodiless and kinematic actors
    // need; the inertia then stays zero too.
    mass_ = desc_.hasBody && !isKinematic() ? computeMass() : 0.0f;
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = compound_ ? compound_.get() : shapes_.front()->collisionShape();
    if (mass_ > 0)
        shape->calculateLocalInertia(mass_, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, shape, inertia);
    info.m_startWorldTransform = toBt(desc_.globalPose);
    info.m_linearDamping = desc_.body.linearDamping;
    info.m_angularDamping = desc_.body.angularDamping;
    info.m_friction = contactMaterial().dynamicFriction;
    info.m_restitution = contactMaterial().restitution;
    body_ = std::make_unique<btRigidBody>(info);
    // Both of() overloads cast this pointer back, so it must be stored as a BulletActor.
    body_->setUserPointer(this);
    if (desc_.hasBody) {
        body_->setLinearVelocity(toBt(desc_.body.linearVelocity));
        body_->setAngularVelocity(toBt(desc_.body.angularVelocity));
        // Set before the body joins a world, because Bullet gives a dynamic body the world's
        // gravity on joining unless this flag is present.
        if (desc_.body.flags & BodyDisableGravity)
            body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }
    applyCollisionFlags();
    applyContinuousCollision();
}

BulletActor::~BulletActor()
{
    // The body points to the compound and the compound to the shapes' collision shapes, so users
    // go before what they use.
    body_.reset();
    compound_.reset();
    shapes_.clear();
}

// Leaves compound_ null for a lone shape at the origin, and callers then use that shape directly.
// Children are added in the order of shapes_, so a child index is also an index there; shapeAt
// depends on this.
void BulletActor::buildCollisionShape()
{
    compound_.reset();
    if (shapes_.size() == 1 && isIdentity(shapes_.front()->desc().localPose))
        return;
    compound_ = std::make_unique<btCompoundShape>();
    for (const auto& s : shapes_)
        compound_->addChildShape(toBt(s->desc().localPose), s->collisionShape());
}

// A body mass wins; otherwise the shapes are summed, each by its own mass or by density times
// volume, the actor's density going before the shape's. With actor density 2, a box of half sizes
// 1, 1, 1 gives 16, and a second shape of mass 3 makes 19. A zero sum becomes 1 so that a dynamic
// body does not turn static.
float BulletActor::computeMass() const
{
    if (desc_.body.mass > 0)
        return desc_.body.mass;
    float mass = 0.0f;
    for (const auto& s : shapes_) {
        const ShapeDesc& d = s->desc();
        float density = desc_.density > 0 ? desc_.density : d.density;
        mass += d.mass > 0 ? d.mass : density * volume(d);
    }
    return mass > 0 ? mass : 1.0f;
}

void BulletActor::applyCollisionFlags()
{
    // Both bits are cleared first so that a repeated call drops stale ones, while Bullet's other
    // flags survive.
    int flags = body_->getCollisionFlags()
        & ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
    // The flag belongs to the whole body, so one trigger shape stops the contact response of its
    // sibling shapes as well.
    if (hasTriggerShape() || (desc_.flags & ActorDisableCollision))
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (isKinematic()) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // A kinematic body is moved from outside, and Bullet may miss the moves of one that has
        // fallen asleep.
        body_->setActivationState(DISABLE_DEACTIVATION);
    }
    // Contacts on a triangle mesh have their edge normals mended (InternalEdges).
    if (body_->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    body_->setCollisionFlags(flags);
}

float BulletActor::thinnestExtent() const
{
    if (compound_)
        return 0.0f; // Bullet sweeps convex shapes only
    const ShapeDesc& d = shapes_.front()->desc();
    switch (d.type) {
    case ShapeType::Box: return std::min({d.dimensions.x, d.dimensions.y, d.dimensions.z});
    case ShapeType::Sphere:
    case ShapeType::Capsule: return d.radius;
    default: return 0.0f;
    }
}

void BulletActor::applyContinuousCollision()
{
    const float extent = moves_ ? thinnestExtent() : 0.0f;
    // A threshold of 0 switches the sweep off. A moving box of half sizes 0.5, 1, 2 gets threshold
    // 0.5 and a sphere of radius 0.25.
    body_->setCcdMotionThreshold(extent);
    body_->setCcdSweptSphereRadius(extent * kSweptSphereShare);
}

// Caches what applyCollisionFlags and applyContinuousCollision read, so it has to run before them.
void BulletActor::readShapeFlags()
{
    hasTrigger_ = std::any_of(shapes_.begin(), shapes_.end(), [](const auto& s) { return s->isTrigger(); });
    takesPairs_ = !hasTrigger_ && !(desc_.flags & ActorDisableCollision);
    moves_ = desc_.hasBody && !isKinematic();
}

void BulletActor::shapesChanged()
{
    // The body is missing while the constructor has yet to make it and once the destructor has
    // released it; there is nothing to refresh then.
    if (!body_)
        return;
    readShapeFlags();
    scene_.filterChanged();
    buildCollisionShape();
    // The rebuild has just freed the old compound, which the body still points to until this call,
    // so nothing may use the body's shape in between.
    body_->setCollisionShape(compound_ ? compound_.get() : shapes_.front()->collisionShape());
    applyCollisionFlags();
    applyContinuousCollision();
    scene_.refreshBody(*this);
}

BulletActor* BulletActor::of(const btCollisionObject* object)
{
    return object ? static_cast<BulletActor*>(object->getUserPointer()) : nullptr;
}

BulletActor* BulletActor::of(const btBroadphaseProxy* proxy)
{
    return of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

void BulletActor::materialChanged()
{
    material_ = &scene_.materialOrDefault(shapes_.front()->desc().materialIndex);
}

Scene& BulletActor::scene() { return scene_; }

// A bad index throws here, while bulletShape does no check.
Shape& BulletActor::shape(std::uint32_t index) { return *shapes_.at(index); }

BulletShape& BulletActor::shapeAt(int childIndex) const
{
    // Without a compound the index may be a triangle number of a mesh, so it is ignored. Negative
    // or too large indices also fall back to the first shape.
    if (compound_ && childIndex >= 0 && std::size_t(childIndex) < shapes_.size())
        return *shapes_[std::size_t(childIndex)];
    return *shapes_.front();
}

Pose BulletActor::globalPose() const { return fromBt(body_->getWorldTransform()); }

void BulletActor::setGlobalPose(const Pose& pose)
{
    btTransform t = toBt(pose);
    body_->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms.
    // Setting both makes this a jump without velocity, unlike moveGlobalPose.
    body_->setInterpolationWorldTransform(t);
    if (desc_.hasBody)
        body_->activate(true);
    scene_.refreshBody(*this);
}

void BulletActor::moveGlobalPose(const Pose& pose)
{
    // The body's velocity for the step comes from the previous and the new transform.
    body_->setWorldTransform(toBt(pose));
    scene_.refreshBody(*this);
}

const BodyDesc& BulletActor::bodyDesc() const { return desc_.hasBody ? desc_.body : kNoBody; }

Vec3 BulletActor::linearVelocity() const { return fromBt(body_->getLinearVelocity()); }
Vec3 BulletActor::angularVelocity() const { return fromBt(body_->getAngularVelocity()); }

// A kinematic body's velocity is what its moves make of it at each step; set here it holds
// until the next step (a restored one keeps its saved value).
void BulletActor::setLinearVelocity(Vec3 v)
{
    if (desc_.hasBody)
        body_->setLinearVelocity(toBt(v));
}

void BulletActor::setAngularVelocity(Vec3 v)
{
    if (desc_.hasBody)
        body_->setAngularVelocity(toBt(v));
}

bool BulletActor::isSleeping() const
{
    return desc_.hasBody && body_->getActivationState() == ISLAND_SLEEPING;
}

void BulletActor::wakeUp()
{
    if (desc_.hasBody)
        body_->activate(true);
}

void BulletActor::putToSleep()
{
    if (desc_.hasBody && !isKinematic()) {
        body_->setActivationState(ISLAND_SLEEPING);
        // Cleared so that a later wake does not resume the old motion.
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
    }
}

// Forces gather until the next step, impulses change the velocity at once. The mass-independent
// modes multiply by mass_ so that it cancels: acceleration 3 on mass 4 becomes force 12. The
// smooth modes act like the plain ones.
void BulletActor::addImpulse(Vec3 value, Vec3 relPos, ForceMode mode)
{
    btVector3 v = toBt(value), rel = toBt(relPos);
    switch (mode) {
    case ForceMode::Force: body_->applyForce(v, rel); break;
    case ForceMode::Acceleration: body_->applyForce(v * mass_, rel); break;
    case ForceMode::Impulse:
    case ForceMode::SmoothImpulse: body_->applyImpulse(v, rel); break;
    case ForceMode::VelocityChange:
    case ForceMode::SmoothVelocityChange: body_->applyImpulse(v * mass_, rel); break;
    }
}

void BulletActor::addForceAtLocalPos(Vec3 force, Vec3 localPos, ForceMode mode, bool wake)
{
    Pose pose = globalPose();
    addForceAtPos(force, transformPoint(pose, localPos), mode, wake);
}

void BulletActor::addForceAtPos(Vec3 force, Vec3 worldPos, ForceMode mode, bool wake)
{
    if (!desc_.hasBody || isKinematic())
        return;
    // Bullet wants the lever arm from the centre of mass in world axes, and a body's origin is its
    // centre of mass. addForce passes that origin itself, so its arm is zero and it causes no
    // spin.
    addImpulse(force, worldPos - globalPose().pos, mode);
    if (wake)
        body_->activate(true);
}

void BulletActor::addForce(Vec3 force, ForceMode mode, bool wake) { addForceAtPos(force, globalPose().pos, mode, wake); }

void BulletActor::addLocalTorque(Vec3 torque, ForceMode mode, bool wake)
{
    if (!desc_.hasBody || isKinematic())
        return;
    btVector3 t = toBt(rotateVector(globalPose(), torque));
    switch (mode) {
    case ForceMode::Force: body_->applyTorque(t); break;
    case ForceMode::Acceleration:
        // Inverting the inverse world inertia gives the inertia tensor, which turns the wanted
        // angular acceleration into a torque. The velocity modes below need no such factor, as
        // they add to the angular velocity directly.
        body_->applyTorque(body_->getInvInertiaTensorWorld().inverse() * t);
        break;
    case ForceMode::Impulse:
    case ForceMode::SmoothImpulse: body_->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
    case ForceMode::SmoothVelocityChange: body_->setAngularVelocity(body_->getAngularVelocity() + t); break;
    }
    if (wake)
        body_->activate(true);
}

} // namespace qm::phys::bullet
