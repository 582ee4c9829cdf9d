#include "physics/PhysicsSystem.h"

namespace qm {

void PhysicsSystem::saveState(MemoryStream&) {}

int32_t PhysicsSystem::loadState(MemoryStream&)
{
    return 0;
}

void PhysicsSystem::releaseModels() {}

void PhysicsSystem::releaseSdk()
{
    surfaces_.release();
}

} // namespace qm
