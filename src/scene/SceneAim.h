#pragma once

#include "core/math/Pose.h"

#include <functional>

namespace qm {

// The aim objects' poses: "aimPoint" on the world point under the cursor, turned from the main
// character towards it, and "aimDirection" turned towards a target.
class SceneAim {
public:
    static constexpr float kAimRange = 50.0f;
    static constexpr float kAlignMinimum = 0.1f;

    // Any NaN among the floats (all-ones exponent, non-zero mantissa).
    static bool isNanVector3(const Vector3& v);
    static bool isNanPose(const Pose& pose);

    // The closest hit along the ray within the range gives the new aim point; the raycast answers
    // the hit distance. Without a hit nothing changes and the result is false. character: the main
    // character's world pose, null without one.
    static bool catchAim(Pose& aimPoint, const Vector3& origin, const Vector3& direction,
                         const std::function<bool(float range, float& distance)>& raycast, const Pose* character);
    // The aim direction becomes a copy of the aim point (or of the character's pose), then turns
    // its x axis towards the target on the ground plane; false (copy kept) when nearer than 0.1.
    static bool alignAim(Pose& aimDirection, const Pose& aimPoint, const Pose* character, const Vector3& target);
};

} // namespace qm
