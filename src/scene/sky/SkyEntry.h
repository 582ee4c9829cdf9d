#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

// The sky settings of one time of day and weather: 23 floats (92 bytes).
struct SkyEntry {
    enum Value : int32_t {
        DEPH = 0,           // 4: depth-of-field tuning
        BLOOM = 4,          // 3: bloom tuning
        HORIZON_COLOR = 7,  // 3: fog colour of sky and scene, clear colour
        FOG_TIME = 10,      // 2: fog start, fog end
        SKY_FOG = 12,       // fog density while the sky is drawn
        SKY_COLOR = 13,     // 3
        STARS_COLOR = 16,   // 3
        CLOUDS_COLOR = 19,  // 3
        CLOUDS_SPEED = 22,
        COUNT = 23,
    };
    static constexpr int32_t kStoredSize = COUNT * 4;

    std::array<float, COUNT> values{0.5f,  6.0f, 50.0f, 0.5f, 0.4f, 1.0f,   0.9f, 0.85f, 0.85f, 0.85f, 100.0f, 1500.0f,
                                     0.002f, 1.0f, 1.0f,  1.0f, 0.0f, 0.0f, 0.0f, 1.0f,  1.0f,  1.0f,  0.01f};

    float operator[](int32_t i) const { return values[size_t(i)]; }
    float& operator[](int32_t i) { return values[size_t(i)]; }
};

} // namespace qm
