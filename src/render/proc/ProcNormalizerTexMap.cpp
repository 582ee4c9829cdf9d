/*
 * Encodes each cube direction as a colour, mapping -1..1 to 0..1. Direction (3, 0, 4) has length 5
 * and gives (0.8, 0.5, 0.9); a zero vector gives 0.5 throughout.
 */
#include "render/proc/ProcNormalizerTexMap.h"

#include "render/proc/TexelMath.h"

namespace qm {

ProcNormalizerTexMap::ProcNormalizerTexMap(int32_t details) : ProcCubeTexMap("procnormalizercubemap", details, 256) {}

TexelValue ProcNormalizerTexMap::texelValue(const float* c, const float* ) const
{
    const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const float k = length > 0.0f ? 1.0f / length : 0.0f;
    return {c[0] * k * 0.5f + 0.5f, c[1] * k * 0.5f + 0.5f, c[2] * k * 0.5f + 0.5f, 1.0f};
}

} // namespace qm
