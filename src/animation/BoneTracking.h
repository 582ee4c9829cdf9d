#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

class AnimationSkeleton;
class Model;
struct LookTargetState;
struct TrackerSettings;

// The procedural idle motion of a tracked bone's look direction at time t (seconds of the
// game clock): head and spine (kinds 1, 2) sway, eyes (kind 0) also wander; (x, y, 10)
// normalised, zero for any other kind.
Vector3 idleLookOffset(int32_t kind, double t, const TrackerSettings& settings);
// 1 for a bone far from both hands, 0 close to one, linear between the two distances.
float handDistanceWeight(const AnimationSkeleton& skeleton, int32_t bone, const TrackerSettings& settings);
// Turns a tracked bone of the model toward the look target within the turn limit.
void trackBone(Model& model, LookTargetState& state, int32_t bone, double time);

} // namespace qm
