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

} // namespace qm
