// Trigger and contact reports of BulletScene, given out by fetchResults.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/ContactReport.h"
#include "platform/physics/TriggerReport.h"
#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/BulletShape.h"
#include "platform/physics/bullet/Owned.h"

namespace qm::phys::bullet {

namespace {

// Shapes of other actors that touch one trigger actor's trigger shapes.
class TriggerOverlaps final : public btCollisionWorld::ContactResultCallback {
public:
    TriggerOverlaps(BulletScene& scene, BulletActor& trigger) : scene_(scene), trigger_(trigger) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // Static actors never enter a trigger (static triggers meet only bodies).
        BulletActor* other = BulletActor::of(proxy);
        // Whole actors are sorted out here before any contact is computed. An actor with even one
        // trigger shape is skipped, so two triggers never report each other.
        return other && other != &trigger_ && other->isDynamic() && !other->hasTriggerShape();
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override
    {
        if (point.getDistance() > 0)
            return 0;
        // Bullet may pass the two objects in either order, and each index belongs to its own
        // object, so both are picked by where the trigger stands.
        bool triggerFirst = BulletActor::of(w0->getCollisionObject()) == &trigger_;
        BulletShape& triggerShape = trigger_.shapeAt(triggerFirst ? index0 : index1);
        BulletActor* other = BulletActor::of((triggerFirst ? w1 : w0)->getCollisionObject());
        BulletShape& otherShape = other->shapeAt(triggerFirst ? index1 : index0);
        // An actor can mix trigger and solid shapes, so the shape actually touched is checked
        // again. Several contact points between the same two shapes collapse into one entry of the
        // set.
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

// Gathers the pairs overlapping now and has pairEvents compare them with those held in
// triggerPairs_. It runs while the scene still counts as simulating, so a callback cannot release
// an actor whose shapes are still waiting in the event list.
void BulletScene::reportTriggers()
{
    std::set<ShapePair> now;
    for (const auto& actor : actors_)
        if (actor->hasTriggerShape())
            collectTriggerPairs(*actor, now);
    auto events = pairEvents(triggerPairs_, std::move(now), TriggerEnter, TriggerStay, TriggerLeave);
    // The status doubles as a flag bit: a trigger shape hears only of the events its flags ask
    // for. The report is read anew for each event, so a callback may replace or clear it.
    for (const auto& [pair, status] : events)
        if (desc_.triggerReport && (pair.first->flags() & status))
            desc_.triggerReport->onTrigger(*pair.first, *pair.second, status);
}

// Takes the present overlaps as the starting state without calling the report, so the next
// comparison starts from bodies already inside.
void BulletScene::settleTriggers()
{
    triggerPairs_.clear();
    for (const auto& actor : actors_)
        if (actor->hasTriggerShape())
            collectTriggerPairs(*actor, triggerPairs_);
}

void BulletScene::reportContacts()
{
    std::set<ActorPair> now;
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        BulletActor* a = BulletActor::of(m->getBody0());
        BulletActor* b = BulletActor::of(m->getBody1());
        // A manifold can outlive its contact points, so an empty one does not count as touching.
        if (!a || !b || m->getNumContacts() == 0 || actorGroupPairFlags(a->group(), b->group()) == 0)
            continue;
        // Ordering by address makes (a, b) and (b, a) the same entry, and several manifolds
        // between two actors give one pair.
        now.insert(a < b ? ActorPair{a, b} : ActorPair{b, a});
    }
    auto events = pairEvents(touching_, std::move(now), NotifyOnStartTouch, NotifyOnTouch, NotifyOnEndTouch);
    for (const auto& [pair, event] : events) {
        // The flags are read again because a pair that stopped touching did not pass the test
        // above this time. If they were set to 0 meanwhile, nothing is sent for it.
        std::uint32_t wanted = actorGroupPairFlags(pair.first->group(), pair.second->group()) & event;
        if (desc_.contactReport && wanted)
            desc_.contactReport->onContactNotify(*pair.first, *pair.second, wanted);
    }
}

} // namespace qm::phys::bullet
