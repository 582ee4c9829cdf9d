#pragma once

#include "core/math/Vector3.h"

#include <array>
#include <cstdint>

namespace qm {

class TextureHandle;

// One shader-path draw of the dome: the pair from the fixed shader table, the two samplers'
// textures, the texture transforms V1-V3 (scale, scale, offset u, offset v) and the layer
// colours P1-P3, with the dome translated to the camera and fogged with the horizon colour.
struct SkyShadedDraw {
    const char* vertexShader = "";
    const char* pixelShader = "";
    std::array<TextureHandle*, 2> textures{};
    int32_t layers = 0;
    std::array<std::array<float, 4>, 3> transforms{};
    std::array<std::array<float, 4>, 3> colours{};
    Vector3 camera;
    float fogDensity = 0.0f;
    Vector3 fogColour;
};

// One fixed-function pass of the dome.
struct SkyFixedPass {
    enum Kind : int32_t { SKY, STARS, SKY_AND_STARS, LAYER };
    Kind kind = SKY;
    TextureHandle* texture = nullptr;
    // Texture matrices: scale and offset of the first stage and, for sky-and-stars, the second.
    std::array<float, 3> stage0{}; // scale, offset u, offset v
    std::array<float, 3> stage1{};
    Vector3 factor;  // the texture factor
    Vector3 diffuse; // the stars colour of the sky-and-stars pass
};

struct SkyFixedDraw {
    std::array<SkyFixedPass, 2> passes{};
    int32_t count = 0;
    Vector3 camera;
    float fogDensity = 0.0f;
    Vector3 fogColour;
};

// What the sky asks of the renderer to draw itself on the dome.
class SkyPainter {
public:
    virtual ~SkyPainter() = default;
    virtual int32_t horizontalResolution() const = 0;
    // The current scene's current camera; (0, 0, 0) without one.
    virtual Vector3 cameraPosition() const = 0;
    // The colour the frame is cleared with, packed as RGB.
    virtual void setClearColour(uint32_t rgb) = 0;
    virtual bool drawShaded(const SkyShadedDraw& draw) = 0;
    virtual bool drawFixed(const SkyFixedDraw& draw) = 0;
};

} // namespace qm
