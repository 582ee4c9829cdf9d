// Fast bodies of BulletScene kept from passing through what they meet in one step.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletScene.h"

namespace qm::phys::bullet {

namespace {

// A centre that moved less than this share of the body's thinnest extent cannot have crossed
// a surface the body rested on.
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

} // namespace

void BulletScene::noteSweptBodies()
{
    swept_.clear();
    for (const auto& actor : actors_) {
        btRigidBody* body = actor->body();
        if (actor->moves() && body->getCcdMotionThreshold() > 0 && body->isActive())
            swept_.push_back({actor.get(), fromBt(body->getWorldTransform().getOrigin())});
    }
}

// Bullet's swept sphere now and then misses a large triangle: a body whose centre crossed a
// surface in the step is set back on the near side, one thinnest extent off it, and stops
// going into it.
void BulletScene::stopSweptBodies()
{
    for (const Swept& s : swept_) {
        btRigidBody* body = s.actor->body();
        const btVector3 from = toBt(s.from);
        const btVector3 to = body->getWorldTransform().getOrigin();
        const btScalar extent = body->getCcdMotionThreshold();
        if ((to - from).length2() <= kLeastSweep * kLeastSweep * extent * extent)
            continue;
        CentrePath path(from, to, *s.actor, *filter_);
        world_->rayTest(from, to, path);
        if (!path.hasHit())
            continue;
        const btVector3 normal = path.m_hitNormalWorld.normalized();
        btTransform at = body->getWorldTransform();
        at.setOrigin(path.m_hitPointWorld + normal * extent);
        body->setWorldTransform(at);
        body->setInterpolationWorldTransform(at);
        const btVector3 v = body->getLinearVelocity();
        const btScalar into = v.dot(normal);
        if (into < 0)
            body->setLinearVelocity(v - normal * into);
        refreshBody(*s.actor);
    }
}

} // namespace qm::phys::bullet
