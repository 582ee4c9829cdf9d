#pragma once

#include "core/math/Pose.h"

namespace qm {

class KzPhysicsRigit;

// Limits a rigit must keep when its model is built. Positions stay inside the world poses
// may be set to (±1000 m) and the rigit's own poses turn without stretching or mirroring (rows
// of unit length at right angles to each other, within 0.001, right-handed); a shape's size as
// built (a box's half extent, a radius) is from 0.5 mm (a coin 1 mm thick) to 1000 m, a
// capsule's height at most 1000 m, and a mesh's scaled vertices lie within 1000 m of the
// rigit; a moving body's mass is 0 (the density gives it) or from 0.5 g (a sheet of paper) to
// 1e6 kg. Beyond them the solver throws unrelated bodies away, a body's inverse mass is not
// finite, or a body too thin for the solver's contacts sinks through the ground it rests on.
inline constexpr float kMaxRigitPosition = 1000.0f;
inline constexpr float kMaxRigitSize = 1000.0f;
inline constexpr float kMinRigitSize = 0.0005f;
inline constexpr float kMaxRigitMass = 1.0e6f;
inline constexpr float kMinRigitMass = 0.0005f;
inline constexpr float kRigitRotationTolerance = 0.001f;

// What of the rigit, scaled and placed at `world` (its own pose in the world), is out of
// bounds: "size", "pose" or "mass"; null when it keeps them all.
const char* rigitOutOfBounds(const KzPhysicsRigit& rigit, const Vector3& scale, const Pose& world);

// True when the rigit keeps the limits; otherwise logs what is out of bounds, naming the
// model and the rigit.
bool rigitWithinBounds(const KzPhysicsRigit& rigit, const Vector3& scale, const Pose& world, const char* modelName);

} // namespace qm
