#pragma once

#include "core/math/Pose.h"

namespace qm {

class KzPhysicsRigit;

// Limits a rigit must keep when its model is built. Positions stay inside the world poses
// may be set to (±1000 m); a shape's size (a box's half extent, a radius, a capsule's height)
// is at most 1000 m and a mesh's scaled vertices lie within 1000 m of the rigit; a mass is
// finite, not negative and at most 1e6 kg. Beyond them the solver throws unrelated bodies
// away or a body falls to infinity.
inline constexpr float kMaxRigitPosition = 1000.0f;
inline constexpr float kMaxRigitSize = 1000.0f;
inline constexpr float kMaxRigitMass = 1.0e6f;

// True when the rigit, scaled and placed at `world` (its own pose in the world), keeps the
// limits; otherwise logs what is out of bounds, naming the model and the rigit.
bool rigitWithinBounds(const KzPhysicsRigit& rigit, const Vector3& scale, const Pose& world, const char* modelName);

} // namespace qm
