#pragma once

#include "render/GpuVertexBuffer.h"
#include "scene/sprite/SpriteHost.h"

namespace qm {

class EngineCore;

// The engine's side of sprites: the render list, the camera mode and the screen quad the
// elements are drawn with (a unit quad made on first use).
class EngineSpriteHost final : public SpriteHost {
public:
    explicit EngineSpriteHost(EngineCore& engine) : engine_(engine) {}

    RenderList* renderList() override;
    bool spritesShown() const override;
    bool drawQuad(int32_t mode, float x, float y, float width, float height, const TextureHandle& texture) override;
    void captureTime(FrameTimeStep& out, double override) const override;

private:
    bool makeQuad();

    EngineCore& engine_;
    GpuVertexBuffer quad_;
    bool quadMade_ = false;
};

} // namespace qm
