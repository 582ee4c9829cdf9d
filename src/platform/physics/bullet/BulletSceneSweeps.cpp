// Fast bodies of BulletScene kept from passing through what they meet in one step.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletScene.h"

namespace qm::phys::bullet {

namespace {

// A box's or sphere's centre that moved less than this share of its thinnest extent cannot
// have crossed a surface it rested on.
constexpr btScalar kLeastSweep = 0.25f;

// What the body's centre may stop at: bodies it collides with, not itself, not triggers.
class CentrePath final : public btCollisionWorld::ClosestRayResultCallback {
public:
    CentrePath(const btVector3& from, const btVector3& to, BulletActor& self, btOverlapFilterCallback& filter)
        : ClosestRayResultCallback(from, to), self_(self), filter_(filter)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        BulletActor* other = BulletActor::of(proxy);
        btBroadphaseProxy* own = self_.body()->getBroadphaseHandle();
        return other && other != &self_ && other->takesPairs() && own && filter_.needBroadphaseCollision(proxy, own);
    }

private:
    BulletActor& self_;
    btOverlapFilterCallback& filter_;
};

// How far the body reaches from its centre along a direction: swept bodies are single
// convex shapes.
btScalar reachAlong(const btRigidBody& body, const btVector3& direction)
{
    const auto* shape = static_cast<const btConvexShape*>(body.getCollisionShape());
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    return (basis * shape->localGetSupportingVertex(direction * basis)).dot(direction);
}

void stopInto(btRigidBody& body, const btVector3& normal)
{
    const btVector3 v = body.getLinearVelocity();
    const btScalar into = v.dot(normal);
    if (into < 0)
        body.setLinearVelocity(v - normal * into);
}

} // namespace

void BulletScene::noteSweptBodies()
{
    swept_.clear();
    for (const auto& actor : actors_) {
        btRigidBody* body = actor->body();
        if (actor->moves() && body->getCcdMotionThreshold() > 0 && body->isActive())
            swept_.push_back({actor.get(), fromBt(body->getWorldTransform().getOrigin()),
                              body->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE});
    }
}

// Bullet's swept sphere now and then misses a large triangle, and a body resting on one may
// sink through it slowly: a body whose centre crossed a surface in the step is set back on
// the near side, touching it, and stops going into it.
void BulletScene::stopSweptBodies()
{
    for (const Swept& s : swept_) {
        btRigidBody* body = s.actor->body();
        const btVector3 from = toBt(s.from);
        const btVector3 to = body->getWorldTransform().getOrigin();
        const btScalar extent = body->getCcdMotionThreshold();
        // Bullet's sweep stops a body where its swept sphere meets a surface and leaves its
        // velocity as it was: the velocity into that surface goes.
        if (body->getHitFraction() == 0 && body->getLinearVelocity().length2() > 0) {
            const btVector3 ahead = to + body->getLinearVelocity().normalized() * (2 * extent);
            CentrePath path(to, ahead, *s.actor, *filter_);
            world_->rayTest(to, ahead, path);
            if (path.hasHit())
                stopInto(*body, path.m_hitNormalWorld.normalized());
        }
        const btScalar least = s.everyStep ? 0 : kLeastSweep * extent;
        if ((to - from).length2() <= least * least)
            continue;
        CentrePath path(from, to, *s.actor, *filter_);
        world_->rayTest(from, to, path);
        if (!path.hasHit())
            continue;
        const btVector3 normal = path.m_hitNormalWorld.normalized();
        btTransform at = body->getWorldTransform();
        at.setOrigin(path.m_hitPointWorld + normal * reachAlong(*body, -normal));
        body->setWorldTransform(at);
        body->setInterpolationWorldTransform(at);
        stopInto(*body, normal);
        refreshBody(*s.actor);
    }
}

} // namespace qm::phys::bullet
