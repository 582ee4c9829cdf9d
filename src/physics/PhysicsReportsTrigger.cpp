/*
 * Turns trigger reports about two shapes into events about two game objects. report resolves the
 * handle in each shape's actor, checks the object's kind, and goes on from the physics trigger to
 * its event sink and game object and from the physics model to its owner. Nothing is sent unless
 * all three are found.
 */
#include "physics/PhysicsReportsTrigger.h"

#include "core/crash/GuardedCall.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsTriggerEvents.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Shape.h"

namespace qm {

namespace {

GameObject* shapeObject(phys::Shape& shape, GameObjectKind kind)
{
    GameObject* object = resolveObjectHandle(shape.actor().userData());
    return object && object->kind() == kind ? object : nullptr;
}

void report(phys::Shape& triggerShape, phys::Shape& otherShape, std::uint32_t status)
{
    // The kind check comes first; a null object passes through both casts as null, so one test
    // below covers every failed lookup.
    auto* source = dynamic_cast<PhysicsTriggerSource*>(shapeObject(triggerShape, GO_PHYSICS_TRIGGER));
    auto* model = static_cast<PhysicsModel*>(shapeObject(otherShape, GO_PHYSICS_MODEL));
    PhysicsTriggerEvents* events = source ? source->triggerEvents() : nullptr;
    GameObject* trigger = source ? source->triggerObject() : nullptr;
    GameObject* owner = model ? model->ownerObject() : nullptr;
    if (!events || !trigger || !owner)
        return;
    if (status & phys::TriggerEnter)
        events->onObjectEnter(*owner, *trigger);
    if (status & phys::TriggerLeave)
        events->onObjectLeave(*owner, *trigger);
}

} // namespace

void PhysicsReportsTrigger::onTrigger(phys::Shape& triggerShape, phys::Shape& otherShape, std::uint32_t status)
{
    guardedRun("Exception at physics onTrigger", [&] { report(triggerShape, otherShape, status); });
}

} // namespace qm
