#pragma once

#include "core/math/Vector3.h"
#include "scene/rain/RainCells.h"

#include <array>
#include <vector>

namespace qm {

class KzRainMapData;
class TextureHandle;

// One pass of the rain: its shaders, pixel colour, the two vertex constants, the time
// constant's scale of the engine time, its texture and the cells with their drop counts.
struct RainPassDraw {
    bool streak = false;
    const char* vertexShader = "";
    const char* pixelShader = "";
    std::array<float, 4> colour{};
    std::array<float, 4> frames{};
    std::array<float, 4> quad{};
    float timeScale = 0.0f;
    TextureHandle* texture = nullptr;
    const KzRainMapData* data = nullptr;
    std::vector<RainCellDraw> cells;
};

// What the rain asks of the renderer.
class RainPainter {
public:
    virtual ~RainPainter() = default;
    // Secondary renders (mirrors, shadow maps) draw no rain.
    virtual bool secondaryRender() const = 0;
    virtual Vector3 cameraPosition() const = 0;
    // The texture quality of the current video settings.
    virtual int32_t textureQuality() const = 0;
    virtual bool drawPass(const RainPassDraw& pass) = 0;
};

} // namespace qm
