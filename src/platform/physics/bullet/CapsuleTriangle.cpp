/*
 * Finds contacts between a capsule and a triangle by placing spheres along the capsule's segment
 * and testing each one against the triangle. Registering with a dispatcher makes Bullet create one
 * algorithm object per such pair, with the shapes in either order. Each pass picks up to five
 * sphere centres and lets Bullet's sphere-triangle detector add their points to the pair's
 * manifold. That manifold is either lent by the caller or obtained and released by the algorithm
 * itself.
 */
#include "platform/physics/bullet/CapsuleTriangle.h"

#include <algorithm>
#include <new>

#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <btBulletCollisionCommon.h>

namespace qm::phys::bullet {

namespace {

// The share along segment p0-p1 nearest to segment q0-q1.
btScalar nearestShare(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1)
{
    // Solves for the nearest points of the two infinite lines, then corrects the result where it
    // leaves the second segment. Shares run from 0 at p0 to 1 at p1.
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    // A segment without length is a single point, and dividing by a would fail.
    if (a <= SIMD_EPSILON)
        return 0;
    const btScalar c = d1.dot(r);
    if (e <= SIMD_EPSILON)
        return btClamped(-c / a, btScalar(0), btScalar(1));
    const btScalar b = d1.dot(d2), denom = a * e - b * b;
    // Parallel segments have no single nearest pair, so the share starts at 0 and the check on t
    // below moves it if needed. The tolerance scales with both lengths.
    btScalar s = denom > SIMD_EPSILON * a * e ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
    const btScalar t = (b * s + f) / e;
    // The nearest point lies before q0 or past q1, so that end is projected onto p0-p1 instead.
    // For (0,0)-(4,0) and (1,1)-(3,2), s is first clamped to 0 and t is -0.6; projecting q0 gives
    // s = 4/16 = 0.25, the point (1,0).
    if (t < 0)
        s = btClamped(-c / a, btScalar(0), btScalar(1));
    else if (t > 1)
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
    return s;
}

class CapsuleTriangleAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    CapsuleTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                             const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(ci.m_manifold), swapped_(swapped)
    {
        // A caller that passes a manifold keeps charge of it. Only one obtained here is released,
        // refreshed and listed by this object.
        if (!manifold_) {
            manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
            ownManifold_ = true;
        }
    }

    ~CapsuleTriangleAlgorithm() override
    {
        if (ownManifold_ && manifold_)
            m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        if (!manifold_)
            return;
        const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
        const btCollisionObjectWrapper* triangleWrap = swapped_ ? body0 : body1;
        const auto* capsule = static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
        auto* triangle = const_cast<btTriangleShape*>(static_cast<const btTriangleShape*>(triangleWrap->getCollisionShape()));
        result->setPersistentManifold(manifold_);

        const btTransform& at = capsuleWrap->getWorldTransform();
        const btTransform& triangleAt = triangleWrap->getWorldTransform();
        btVector3 axis(0, 0, 0);
        // The half height reaches the centre of a cap, not its tip; the sphere's radius supplies
        // the rest.
        axis[capsule->getUpAxis()] = capsule->getHalfHeight();
        const btVector3 top = at * axis, bottom = at * -axis;
        // Share 0 is the top and 1 the bottom. The two ends and one share for each of three edges
        // fill the array exactly.
        btScalar shares[5] = {0, 1};
        int count = 2;
        for (int i = 0; i < 3; ++i) {
            const btScalar s = nearestShare(top, bottom, triangleAt * triangle->m_vertices1[i],
                                            triangleAt * triangle->m_vertices1[(i + 1) % 3]);
            // Shares of exactly 0 or 1 are the ends already in the list, and would only repeat
            // their contacts.
            if (s > 0 && s < 1)
                shares[count++] = s;
        }
        btSphereShape sphere(capsule->getRadius());
        // The margin lets points be reported slightly before touching, within the distance at
        // which the manifold would still keep them.
        SphereTriangleDetector detector(&sphere, triangle,
                                        manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_maximumDistanceSquared = btScalar(BT_LARGE_FLOAT);
        input.m_transformB = triangleAt;
        for (int i = 0; i < count; ++i) {
            input.m_transformA = btTransform(at.getBasis(), top.lerp(bottom, shares[i]));
            // The last argument turns the result round when the triangle is the first body, so
            // points and normal match the manifold's body order.
            detector.getClosestPoints(input, *result, info.m_debugDraw, swapped_);
        }
        // Drops stored points that have since moved apart; for a lent manifold this is left to its
        // owner.
        if (ownManifold_)
            result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override
    {
        // 1 means the whole step may be taken: this algorithm does not shorten motion.
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (manifold_ && ownManifold_)
            manifolds.push_back(manifold_);
    }

    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool swapped) { m_swapped = swapped; }

        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override
        {
            // The dispatcher supplies the memory and also frees it, so the object must be built in
            // place and not with a plain new.
            void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleTriangleAlgorithm));
            return new (memory) CapsuleTriangleAlgorithm(ci, body0, body1, m_swapped);
        }
    };

private:
    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
    bool swapped_;
};

} // namespace

void useCapsuleTriangleContacts(btCollisionDispatcher& dispatcher)
{
    // Static because the dispatcher stores only the pointers. Both orders are registered, as the
    // table is looked up by the first and then the second shape type.
    static CapsuleTriangleAlgorithm::CreateFunc capsuleFirst(false), triangleFirst(true);
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &capsuleFirst);
    dispatcher.registerCollisionCreateFunc(TRIANGLE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &triangleFirst);
}

} // namespace qm::phys::bullet
