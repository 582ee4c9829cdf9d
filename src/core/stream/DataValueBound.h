#pragma once

#include <cmath>

namespace qm {

// The largest magnitude of a value read from data (an animation key, a bone or morph weight,
// a camera value): beyond it the poses and blends computed from it overflow. Readers refuse
// such a value, and the data tools refuse to write one.
inline constexpr float kMaxDataValue = 1.0e6f;

// True for a finite value within kMaxDataValue.
inline bool dataValueInBounds(float value)
{
    return std::fabs(value) <= kMaxDataValue; // false for a NaN
}

} // namespace qm
