/*
 * Computes a 256 by 256 table of specular strength, with a sharper and brighter highlight as v
 * grows.
 */
#include "render/proc/ProcSpecularNHxKMap.h"

#include "render/proc/TexelMath.h"

namespace qm {

ProcSpecularNHxKMap::ProcSpecularNHxKMap(int32_t details) : Proc2DTexMap("procspecularmap", details, 256, 256, gfx::Format::L8) {}

TexelValue ProcSpecularNHxKMap::texelValue(const float* c, const float* s) const
{
    // Column 0 and a map one texel wide hold 0.
    const float W = float(actualWidth_);
    if (c[0] == 0.0f || 1.0f / s[0] <= 1.0f)
        return {};
    const float u = c[0], v = c[1];
    // Stretches texel centres to the full range: with W 256, u of 0.5/256 gives 0 and 255.5/256
    // gives 1.
    const float x = (u * W - 0.5f) / (W - 1.0f);
    // The exponent runs from 1 at v 0 to 128 at v 1, while the scale below rises from 0.1 to 1.
    const float k = std::pow(v + 1.0f, 7.0f);
    return all(clamp01(std::pow(x, k) * (0.9f * v * v + 0.1f)));
}

} // namespace qm
