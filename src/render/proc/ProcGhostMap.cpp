/*
 * Fills a 256-texel strip from a = 1 - u: at u = 0.5 the smaller of 0.35 and 0.875 gives 0.35.
 */
#include "render/proc/ProcGhostMap.h"

#include "render/proc/TexelMath.h"

namespace qm {

ProcGhostMap::ProcGhostMap(int32_t details) : Proc2DTexMap("procghostmap", details, 256, 1, gfx::Format::L8) {}

TexelValue ProcGhostMap::texelValue(const float* c, const float* ) const
{
    const float a = 1.0f - c[0];
    return all(clamp01(std::min(a * a + 0.1f, 1.0f - a * a * a)));
}

} // namespace qm
