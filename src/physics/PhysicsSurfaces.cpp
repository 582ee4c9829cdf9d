/*
 * Only switches a flag: initialize sets it and reports success, release clears it.
 */
#include "physics/PhysicsSurfaces.h"

namespace qm {

bool PhysicsSurfaces::initialize()
{
    initialized_ = true;
    return true;
}

void PhysicsSurfaces::release()
{
    initialized_ = false;
}

} // namespace qm
