// Ray casts and overlap tests of BulletScene.
#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/BulletShape.h"

namespace qm::phys::bullet {

namespace {

// Rays longer than this are cut: the backend's ray test needs a finite end.
constexpr float kLongestRay = 1.0e5f;

// Keeps the nearest hit whose shape passes the query's filter. A refused hit returns the closest
// fraction unchanged, so the ray is not shortened and shapes behind the refused one can still be
// found.
class ClosestRay final : public btCollisionWorld::ClosestRayResultCallback {
public:
    ClosestRay(const btVector3& from, const btVector3& to, ShapesType types, std::uint32_t groups)
        : ClosestRayResultCallback(from, to), types_(types), groups_(groups)
    {
    }

    // Replaces Bullet's own group and mask test. Types and groups are checked per hit instead,
    // because they depend on which shape of the actor was struck.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return BulletActor::of(proxy) != nullptr;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override
    {
        BulletActor* actor = BulletActor::of(result.m_collisionObject);
        int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        BulletShape& shape = actor->shapeAt(part);
        if (result.m_hitFraction > m_closestHitFraction || (shape.flags() & ShapeDisableRaycasting)
            || !BulletScene::queryAccepts(shape, types_, groups_))
            return m_closestHitFraction;
        // The base call below lowers m_closestHitFraction to this hit, and farther hits are turned
        // away above, so the shape and triangle kept last belong to the nearest hit.
        hitShape = &shape;
        triangle = shape.mesh() ? part : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
    }

    BulletShape* hitShape = nullptr;
    int triangle = -1;

private:
    ShapesType types_;
    std::uint32_t groups_;
};

class BoxOverlap final : public btCollisionWorld::ContactResultCallback {
public:
    BoxOverlap(ShapesType types, std::uint32_t groups) : types_(types), groups_(groups) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return BulletActor::of(proxy) != nullptr;
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        BulletActor* actor = BulletActor::of(w0->getCollisionObject());
        // The probe may come on either side of the pair. It has no actor, so the side that has one
        // is the body found, and the index must come from that same side.
        int index = index0;
        if (!actor) {
            actor = BulletActor::of(w1->getCollisionObject());
            index = index1;
        }
        // Bullet can also report points that are still a small gap apart; a positive distance is
        // such a gap and does not count as overlap.
        if (actor && point.getDistance() <= 0 && BulletScene::queryAccepts(actor->shapeAt(index), types_, groups_))
            found = true;
        return 0;
    }

    bool found = false;

private:
    ShapesType types_;
    std::uint32_t groups_;
};

} // namespace

Shape* BulletScene::raycastClosestShape(const Ray& ray, ShapesType types, RaycastHit& hit, std::uint32_t groups,
                                        float maxDistance)
{
    float reach = std::min(maxDistance, kLongestRay);
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (!(reach > 0))
        return nullptr;
    btVector3 from = toBt(ray.origin);
    btVector3 to = from + toBt(ray.dir) * reach;
    ClosestRay callback(from, to, types, groups);
    world_->rayTest(from, to, callback);
    if (!callback.hasHit() || !callback.hitShape)
        return nullptr;
    hit.shape = callback.hitShape;
    hit.worldImpact = fromBt(callback.m_hitPointWorld);
    hit.worldNormal = fromBt(callback.m_hitNormalWorld.normalized());
    // The fraction runs over the cut ray: 0.25 of a reach of 50 gives 12.5. This is a world
    // distance only if ray.dir has unit length.
    hit.distance = float(callback.m_closestHitFraction) * reach;
    // A face id of 0 means either the first triangle or a shape that is not a mesh.
    hit.faceId = callback.triangle < 0 ? 0 : std::uint32_t(callback.triangle);
    hit.materialIndex = callback.hitShape->materialAt(callback.triangle);
    return callback.hitShape;
}

bool BulletScene::overlapOrientedBox(const OrientedBox& box, ShapesType types, std::uint32_t groups)
{
    // btBoxShape takes half sizes, so box.extents counts from the centre to each face.
    btBoxShape shape(toBt(box.extents));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    Pose pose = box.rotation;
    pose.pos = box.center;
    probe.setWorldTransform(toBt(pose));
    BoxOverlap callback(types, groups);
    world_->contactTest(&probe, callback);
    return callback.found;
}

} // namespace qm::phys::bullet
