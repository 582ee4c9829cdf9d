/*
 * Fills a single texel with opaque mid grey.
 */
#include "render/proc/ProcWhiteMap.h"

#include "render/proc/TexelMath.h"

namespace qm {

// Stays 1 by 1 at detail 0 too, because powerOfTwoSize never halves 1.
ProcWhiteMap::ProcWhiteMap(int32_t details) : Proc2DTexMap("procwhitemap", details, 1, 1, gfx::Format::A8R8G8B8) {}

TexelValue ProcWhiteMap::texelValue(const float* , const float* ) const
{
    return {0.5f, 0.5f, 0.5f, 1.0f};
}

} // namespace qm
