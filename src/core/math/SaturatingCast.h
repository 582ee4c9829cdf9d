#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace qm {

// A float converted to int32_t, held at the type's ends where it lies beyond them; a NaN
// gives ifNaN. A plain conversion of such a value is undefined.
inline int32_t saturatingInt32(double value, int32_t ifNaN)
{
    if (std::isnan(value))
        return ifNaN;
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// A colour channel from 0 to 1 as a byte from 0 to 255, truncated; below 0 and a NaN give
// 0, above 1 gives 255.
inline uint32_t unitByte(float value)
{
    return value > 0.0f ? uint32_t((value < 1.0f ? value : 1.0f) * 255.0f) : 0u;
}

} // namespace qm
