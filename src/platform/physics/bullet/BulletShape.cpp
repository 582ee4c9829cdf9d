/*
 * Turns a shape description into a Bullet collision shape and keeps the two in step when the shape
 * is edited. Planes, spheres, boxes and capsules are built here and owned; convex and mesh shapes
 * borrow the one held by their BulletMesh. Edits change the description first, rebuild the
 * primitive if its size changed, and then notify the actor or the scene.
 */
#include "platform/physics/bullet/BulletShape.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletMesh.h"
#include "platform/physics/bullet/BulletScene.h"

namespace qm::phys::bullet {

namespace {

std::unique_ptr<btCollisionShape> makePrimitive(const ShapeDesc& d)
{
    switch (d.type) {
    case ShapeType::Plane: return std::make_unique<btStaticPlaneShape>(toBt(d.planeNormal).normalized(), d.planeDistance);
    case ShapeType::Sphere: return std::make_unique<btSphereShape>(d.radius);
    case ShapeType::Box: {
        auto box = std::make_unique<btBoxShape>(toBt(d.dimensions));
        box->initializePolyhedralFeatures(); // for the clipping of box contacts (BulletScene)
        return box;
    }
    // Bullet's height is the distance between the two cap centres: radius 0.5 and height 1 stand 2
    // tall in all.
    case ShapeType::Capsule: return std::make_unique<btCapsuleShape>(d.radius, d.height);
    default: return nullptr;
    }
}

} // namespace

BulletShape::BulletShape(BulletActor& actor, const ShapeDesc& desc) : actor_(actor), desc_(desc)
{
    if (desc_.type == ShapeType::Convex || desc_.type == ShapeType::Mesh) {
        // The description must carry a mesh here, as it is used unchecked. The reference taken is
        // given back in the destructor.
        mesh_ = static_cast<BulletMesh*>(desc_.mesh);
        mesh_->addReference();
        shape_ = mesh_->shape();
        return;
    }
    rebuild();
}

BulletShape::~BulletShape()
{
    if (mesh_)
        mesh_->removeReference();
}

// Destroys the previous primitive, so a pointer taken earlier from collisionShape() is dead
// afterwards. The size setters therefore call shapesChanged right after it.
void BulletShape::rebuild()
{
    owned_ = makePrimitive(desc_);
    shape_ = owned_.get();
    float skin = desc_.skinWidth >= 0 ? desc_.skinWidth : 0.025f;
    // A negative skin width means the default: -1 gives a margin of 0.025, 0.01 stays 0.01, and
    // 0.1 is cut to 0.04.
    if (desc_.type == ShapeType::Box)
        shape_->setMargin(std::min(skin, 0.04f));
}

Actor& BulletShape::actor() { return actor_; }

void BulletShape::setFlag(std::uint32_t flag, bool on)
{
    desc_.flags = on ? (desc_.flags | flag) : (desc_.flags & ~flag);
    actor_.shapesChanged();
}

void BulletShape::setGroup(std::uint16_t group)
{
    desc_.group = group;
    // The pair filter reads the group, so answers given for the old one no longer hold.
    actor_.bulletScene().filterChanged();
}

Pose BulletShape::globalPose() const { return combine(desc_.localPose, actor_.globalPose()); }

void BulletShape::worldBounds(Vec3& min, Vec3& max) const
{
    btVector3 lo, hi;
    shape_->getAabb(toBt(globalPose()), lo, hi);
    min = fromBt(lo);
    max = fromBt(hi);
}

bool BulletShape::overlapsAabb(Vec3 min, Vec3 max) const
{
    Vec3 lo, hi;
    worldBounds(lo, hi);
    // Touching counts as overlap: 0 to 1 meets 1 to 2. The test uses the world bounds, so a
    // rotated shape may answer true where its surface stays clear.
    return lo.x <= max.x && hi.x >= min.x && lo.y <= max.y && hi.y >= min.y && lo.z <= max.z && hi.z >= min.z;
}

void BulletShape::setCapsule(float radius, float height)
{
    if (desc_.type != ShapeType::Capsule)
        return;
    desc_.radius = radius;
    desc_.height = height;
    rebuild();
    actor_.shapesChanged();
}

void BulletShape::setBoxDimensions(Vec3 halfExtents)
{
    if (desc_.type != ShapeType::Box)
        return;
    desc_.dimensions = halfExtents;
    rebuild();
    actor_.shapesChanged();
}

std::uint16_t BulletShape::materialAt(int triangle) const
{
    return mesh_ ? mesh_->triangleMaterial(triangle, desc_.materialIndex) : desc_.materialIndex;
}

} // namespace qm::phys::bullet
