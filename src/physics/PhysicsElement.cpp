/*
 * Finds an element's actor, preferring the controller's; null if neither exists.
 */
#include "physics/PhysicsElement.h"

#include "platform/physics/Controller.h"

namespace qm {

phys::Actor* PhysicsElement::bodyActor() const
{
    return controller ? &controller->actor() : actor;
}

} // namespace qm
