#pragma once

#include "core/math/Vector3.h"

namespace qm {

// Unit length, or zero for a vector too short to give a direction; callers that need a
// direction keep their previous one when this is zero.
inline Vector3 normalisedOrZero(const Vector3& v)
{
    constexpr float kShortest = 1e-6f;
    const float len = length(v);
    return len > kShortest ? v * (1.0f / len) : Vector3{};
}

// The horizontal (x, z) direction from a to b, normalised; zero when they coincide.
inline Vector3 horizontalDirection(const Vector3& from, const Vector3& to)
{
    return normalisedOrZero({to.x - from.x, 0.0f, to.z - from.z});
}

} // namespace qm
