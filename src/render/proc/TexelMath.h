#pragma once

#include "render/proc/ProcTexMap.h"

#include <algorithm>
#include <cmath>

namespace qm {

inline float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// The same value in every channel.
inline TexelValue all(float v)
{
    return {v, v, v, v};
}

} // namespace qm
