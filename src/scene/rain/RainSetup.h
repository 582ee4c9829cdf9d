#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qm {

class StreamReader;
class StreamWriter;

// How a scene's rain looks: the drop cycle, the splash and streak quads and colours, the
// bounds rain generation keeps to and the two texture names. 364 bytes in a ".rain" file.
struct RainSetup {
    static constexpr int32_t kStoredSize = 364;
    static constexpr int32_t kNameSize = 128;

    float cycleLower = 0.2f;
    float cycleUpper = 0.5f;
    int32_t splashFrames = 16;
    int32_t columnsUsed = 3;
    int32_t atlasColumns = 4;
    float splashWidth = 0.15f;
    float splashHeight = 0.1f;
    int32_t unused = 0;
    int32_t cycleScale = 50;
    std::array<float, 4> splashColour{0.6f, 0.6f, 0.6f, 0.3f};
    float streakWidth = 0.2f;
    float streakHeight = 8.0f;
    float streakFall = 15.0f;
    int32_t streakFramesPerSecond = 4;
    std::array<float, 4> streakColour{0.05f, 0.05f, 0.05f, 2.0f};
    std::array<float, 3> userMin{-100.0f, -100.0f, -100.0f};
    std::array<float, 3> userMax{100.0f, 100.0f, 100.0f};
    std::string splashTexture = "p_liquid_splat";
    std::string streakTexture = "p_spark_tail";

    // The values are read as stored; outOfRange tells whether they may be used.
    void read(StreamReader& in);
    void write(StreamWriter& out) const;
    // "cycle", "splash", "streak" or "user bounds" when a value of that group is not finite
    // or beyond 100 km either way; else null.
    const char* outOfRange() const;
};

} // namespace qm
