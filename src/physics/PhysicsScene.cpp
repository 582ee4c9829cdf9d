#include "physics/PhysicsScene.h"

namespace qm {

void PhysicsScene::simulate(const FrameTimeStep&)
{
    ++stepsSimulated_;
}

void PhysicsScene::fetchResults() {}

} // namespace qm
