/*
 * Turns scene bounds and the user's limits into the area to trace. The two boxes are intersected
 * first, because the grid, the world size and the texture size each follow from the step before.
 */
#include "scene/rain/RainTraceArea.h"

#include "core/log/Log.h"
#include "scene/rain/RainSetup.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr float kCell = 10.0f;
// Larger textures would not fit the segment images in memory.
constexpr int32_t kMaxTexture = 1 << 16;

// The format must take exactly three floating-point values.
void logBox(const char* format, const Vector3& v)
{
    Log::info(format, double(v.x), double(v.y), double(v.z));
}

} // namespace

RainTraceArea RainTraceArea::fromBounds(const Vector3& min, const Vector3& max, const RainSetup& setup)
{
    Log::info("Detected scene bounds:");
    logBox("min(%.1f,%.1f,%.1f)", min);
    logBox("max(%.1f,%.1f,%.1f)", max);
    const Vector3 userMin{setup.userMin[0], setup.userMin[1], setup.userMin[2]};
    const Vector3 userMax{setup.userMax[0], setup.userMax[1], setup.userMax[2]};
    Log::info("Reduce to user bounds:");
    logBox("user_min(%.1f,%.1f,%.1f)", userMin);
    logBox("user_max(%.1f,%.1f,%.1f)", userMax);
    RainTraceArea a;
    a.min = {std::max(min.x, userMin.x), std::max(min.y, userMin.y), std::max(min.z, userMin.z)};
    a.max = {std::min(max.x, userMax.x), std::min(max.y, userMax.y), std::min(max.z, userMax.z)};
    Log::info("Generate rain for bounds:");
    logBox("rain_min(%.1f,%.1f,%.1f)", a.min);
    logBox("rain_max(%.1f,%.1f,%.1f)", a.max);
    a.centreX = (a.min.x + a.max.x) * 0.5f;
    a.centreZ = (a.min.z + a.max.z) * 0.5f;
    // The margin of 10 units keeps the lowest and highest points of the bounds strictly between
    // bottom and top.
    a.top = a.max.y + 10.0f;
    a.bottom = a.min.y - 10.0f;
    // Rounding up widens the area around the same centre: x from -37 to 48 is 85 units, so 9 cells
    // and sizeX 90, covering -39.5 to 50.5. An empty area gets size 0.
    a.sizeX = float(a.gridWidth()) * kCell;
    a.sizeZ = float(a.gridHeight()) * kCell;
    a.textureWidth = textureSize(a.sizeX);
    a.textureHeight = textureSize(a.sizeZ);
    return a;
}

// Doubles from 1 until the texels are covered: size 90 needs 180 texels and gives 256. Sizes above
// 32768 stop at kMaxTexture and get fewer than two texels a unit.
int32_t RainTraceArea::textureSize(float size)
{
    const float texels = size * 2.0f;
    int32_t n = 1;
    while (texels >= 2.0f && float(n) < texels && n < kMaxTexture)
        n *= 2;
    return n;
}

int32_t RainTraceArea::gridWidth() const
{
    return empty() ? 0 : int32_t(std::ceil((max.x - min.x) / kCell));
}

int32_t RainTraceArea::gridHeight() const
{
    return empty() ? 0 : int32_t(std::ceil((max.z - min.z) / kCell));
}

} // namespace qm
