/*
 * Replaces Bullet's mixing of friction and restitution with the combine modes of the two actors'
 * materials. Bullet calls the two functions through global callbacks when it makes or updates a
 * contact, and both go through combine.
 */
#include "platform/physics/bullet/MaterialCombine.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletActor.h"

namespace qm::phys::bullet {

namespace {

float combine(CombineMode mode, float a, float b)
{
    // For 0.5 and 0.8 the modes give 0.65 (Average), 0.5 (Min), 0.4 (Multiply) and 0.8 (Max).
    switch (mode) {
    case CombineMode::Average: return (a + b) * 0.5f;
    case CombineMode::Min: return std::min(a, b);
    case CombineMode::Multiply: return a * b;
    case CombineMode::Max: return std::max(a, b);
    }
    // Reached only by a value outside the enumeration, which is treated as Average.
    return (a + b) * 0.5f;
}

// BulletActor::of, read here without a call: these run for every contact point.
const BulletActor* actorOf(const btCollisionObject* object)
{
    return static_cast<const BulletActor*>(object->getUserPointer());
}

btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    const BulletActor* x = actorOf(a);
    const BulletActor* y = actorOf(b);
    // An object without an actor has no material here, so the product of Bullet's own coefficients
    // is used.
    if (!x || !y)
        return a->getFriction() * b->getFriction();
    const MaterialDesc& ma = x->contactMaterial();
    const MaterialDesc& mb = y->contactMaterial();
    // When the modes differ, the one with the larger enumerator wins, so the order of
    // CombineMode's values matters and the order of the bodies does not.
    return combine(std::max(ma.frictionCombineMode, mb.frictionCombineMode), ma.dynamicFriction, mb.dynamicFriction);
}

btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b)
{
    const BulletActor* x = actorOf(a);
    const BulletActor* y = actorOf(b);
    if (!x || !y)
        return a->getRestitution() * b->getRestitution();
    const MaterialDesc& ma = x->contactMaterial();
    const MaterialDesc& mb = y->contactMaterial();
    return combine(std::max(ma.restitutionCombineMode, mb.restitutionCombineMode), ma.restitution, mb.restitution);
}

} // namespace

void installMaterialCombiners()
{
    // These are globals, so they apply to every Bullet world in the process.
    gCalculateCombinedFrictionCallback = combinedFriction;
    gCalculateCombinedRestitutionCallback = combinedRestitution;
}

} // namespace qm::phys::bullet
