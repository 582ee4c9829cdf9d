// Trigger and contact reports of BulletScene, given out by fetchResults.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/Reports.h"
#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/BulletShape.h"

namespace qm::phys::bullet {

namespace {

BulletActor* actorOf(const btCollisionObject* object)
{
    return object ? static_cast<BulletActor*>(object->getUserPointer()) : nullptr;
}

// Shapes of other actors that touch one trigger actor's trigger shapes.
class TriggerOverlaps final : public btCollisionWorld::ContactResultCallback {
public:
    TriggerOverlaps(BulletScene& scene, BulletActor& trigger) : scene_(scene), trigger_(trigger) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        BulletActor* other = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return other && other != &trigger_ && !other->hasTriggerShape();
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        if (point.getDistance() > 0)
            return 0;
        bool triggerFirst = actorOf(w0->getCollisionObject()) == &trigger_;
        BulletShape& triggerShape = trigger_.shapeAt(triggerFirst ? index0 : index1);
        BulletActor* other = actorOf((triggerFirst ? w1 : w0)->getCollisionObject());
        BulletShape& otherShape = other->shapeAt(triggerFirst ? index1 : index0);
        if (triggerShape.isTrigger() && !(otherShape.flags() & ShapeDisableCollision)
            && scene_.shapesCollide(triggerShape, otherShape))
            pairs.insert({&triggerShape, &otherShape});
        return 0;
    }

    std::set<std::pair<BulletShape*, BulletShape*>> pairs;

private:
    BulletScene& scene_;
    BulletActor& trigger_;
};

} // namespace

void BulletScene::collectTriggerPairs(BulletActor& trigger, std::set<ShapePair>& out)
{
    TriggerOverlaps overlaps(*this, trigger);
    world_->contactTest(trigger.body(), overlaps);
    out.insert(overlaps.pairs.begin(), overlaps.pairs.end());
}

void BulletScene::reportTriggers()
{
    std::set<ShapePair> now;
    for (const auto& actor : actors_)
        if (actor->hasTriggerShape())
            collectTriggerPairs(*actor, now);
    std::vector<std::pair<ShapePair, std::uint32_t>> events;
    for (const ShapePair& p : now)
        events.push_back({p, triggerPairs_.count(p) ? TriggerStay : TriggerEnter});
    for (const ShapePair& p : triggerPairs_)
        if (!now.count(p))
            events.push_back({p, TriggerLeave});
    triggerPairs_ = std::move(now);
    for (const auto& [pair, status] : events)
        if (desc_.triggerReport && (pair.first->flags() & status))
            desc_.triggerReport->onTrigger(*pair.first, *pair.second, status);
}

void BulletScene::reportContacts()
{
    std::set<ActorPair> now;
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        BulletActor* a = actorOf(m->getBody0());
        BulletActor* b = actorOf(m->getBody1());
        if (!a || !b || m->getNumContacts() == 0 || actorGroupPairFlags(a->group(), b->group()) == 0)
            continue;
        now.insert(a < b ? ActorPair{a, b} : ActorPair{b, a});
    }
    std::vector<std::pair<ActorPair, std::uint32_t>> events;
    for (const ActorPair& p : now)
        events.push_back({p, touching_.count(p) ? NotifyOnTouch : NotifyOnStartTouch});
    for (const ActorPair& p : touching_)
        if (!now.count(p))
            events.push_back({p, NotifyOnEndTouch});
    touching_ = std::move(now);
    for (const auto& [pair, event] : events) {
        std::uint32_t wanted = actorGroupPairFlags(pair.first->group(), pair.second->group()) & event;
        if (desc_.contactReport && wanted)
            desc_.contactReport->onContactNotify(*pair.first, *pair.second, wanted);
    }
}

} // namespace qm::phys::bullet
