#include "ui/StillFrameTypes.h"

#include <algorithm>

namespace qm {

namespace {

// Negative values count as 0; the top is 1.
uint32_t channel(float value)
{
    return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

} // namespace

uint32_t ScriptColor::packed(float alphaFactor) const
{
    return channel(a * alphaFactor) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

} // namespace qm
