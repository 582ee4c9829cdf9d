#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

struct RainSetup;

// The part of a scene rain generation traces: the models' bounds cut to the setup's user
// bounds, widened to whole 10-unit cells, and the texture that covers it at 2 texels a unit.
struct RainTraceArea {
    Vector3 min;
    Vector3 max;
    float centreX = 0.0f;
    float centreZ = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float sizeX = 0.0f;
    float sizeZ = 0.0f;
    int32_t textureWidth = 1;
    int32_t textureHeight = 1;

    // Logs the detected, the user and the resulting bounds.
    static RainTraceArea fromBounds(const Vector3& min, const Vector3& max, const RainSetup& setup);
    // 1, or the smallest power of two not below two texels a unit.
    static int32_t textureSize(float size);
    // No ground to trace: the cut bounds hold nothing on x or z.
    bool empty() const { return !(max.x > min.x) || !(max.z > min.z); }
    int32_t gridWidth() const;
    int32_t gridHeight() const;
};

} // namespace qm
