/*
 * Fills a 512-texel strip with 1 - u * u, clamped: 1 at u = 0, 0.75 at u = 0.5.
 */
#include "render/proc/ProcFalloffMap.h"

#include "render/proc/TexelMath.h"

namespace qm {

ProcFalloffMap::ProcFalloffMap(int32_t details) : Proc2DTexMap("proclightattenuation", details, 512, 1, gfx::Format::L8) {}

TexelValue ProcFalloffMap::texelValue(const float* c, const float* ) const
{
    const float u = c[0];
    return all(clamp01(1.0f - u * u));
}

} // namespace qm
