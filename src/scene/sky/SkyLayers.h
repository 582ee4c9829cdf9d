#pragma once

#include <array>
#include <cstdint>

namespace qm {

struct SkyEntry;

// How the sky is drawn for one entry and weather: the shader pair, the textures of the two
// samplers, the texture transforms and the colours of the layers.
struct SkyLayers {
    enum Colour : int32_t { SKY = 0, STARS = 1, CLOUDS = 2 };
    // One texture transform: scale = numerator / horizontal resolution, scrolled by the cloud phases.
    struct Transform {
        float numerator = 0.0f;
        bool scroll = false;
    };

    const char* vertexShader = "";
    const char* pixelShader = "";
    int32_t sampler0 = -1; // Sky::Texture, -1 none
    int32_t sampler1 = -1;
    int32_t count = 0; // transforms and colours used
    std::array<Transform, 3> transforms{};
    std::array<Colour, 3> colours{};

    static bool black(const SkyEntry& entry, int32_t first);
    // The table of the shader path for a weather and the three layer switches.
    static SkyLayers choose(uint32_t weather, bool stars, bool sky, bool clouds);
    static SkyLayers choose(uint32_t weather, const SkyEntry& entry);
};

} // namespace qm
