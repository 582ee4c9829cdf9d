/*
 * Computes a round light mask that fades linearly from the centre.
 */
#include "render/proc/ProcSpotIntensityMap.h"

#include "render/proc/TexelMath.h"

namespace qm {

ProcSpotIntensityMap::ProcSpotIntensityMap(int32_t details) : Proc2DTexMap("proc2dlightmask", details, 256, 256, gfx::Format::L8) {}

TexelValue ProcSpotIntensityMap::texelValue(const float* c, const float* ) const
{
    // Moves the centre to 0: (0.75, 0.5) becomes (0.5, 0) and yields 0.5, while corners go
    // negative and clamp to 0.
    const float x = 2.0f * c[0] - 1.0f, y = 2.0f * c[1] - 1.0f;
    return all(clamp01(1.0f - std::sqrt(x * x + y * y)));
}

} // namespace qm
