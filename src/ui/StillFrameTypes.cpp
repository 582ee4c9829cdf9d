#include "ui/StillFrameTypes.h"

#include "core/math/SaturatingCast.h"

#include <algorithm>

namespace qm {

namespace {

// Negative values count as 0; the top is 1.
uint32_t channel(float value)
{
    return unitByte(value);
}

} // namespace

uint32_t ScriptColor::packed(float alphaFactor) const
{
    return channel(a * alphaFactor) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

} // namespace qm
