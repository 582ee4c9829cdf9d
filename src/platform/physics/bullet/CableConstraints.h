#pragma once

#include <memory>

#include "platform/physics/Descs.h"

class btRigidBody;
class btTypedConstraint;

namespace qm::phys::bullet {

// Joints the backend lacks, as one-row constraints on the anchors: a distance joint keeps
// the anchors between its minimum and maximum distance; a pulley keeps the rope lengths
// (anchor 0 to pulley 0 plus ratio × anchor 1 to pulley 1) at most at its distance, or
// exactly there when rigid. Springs and motors of these kinds are not simulated.
std::unique_ptr<btTypedConstraint> makeDistanceConstraint(const JointDesc& desc, btRigidBody& a, btRigidBody& b);
std::unique_ptr<btTypedConstraint> makePulleyConstraint(const JointDesc& desc, btRigidBody& a, btRigidBody& b);

} // namespace qm::phys::bullet
