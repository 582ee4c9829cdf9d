#pragma once

#include "model/SpriteQuad.h"
#include "scene/sprite/SpriteHost.h"

namespace qm {

class EngineCore;

// The engine's side of sprites: the render list, the camera mode and the screen quad the
// elements are drawn with (made on first use, re-made after the device's objects went).
class EngineSpriteHost final : public SpriteHost {
public:
    explicit EngineSpriteHost(EngineCore& engine) : engine_(engine) {}

    RenderList* renderList() override;
    bool spritesShown() const override;
    bool drawQuad(int32_t mode, float x, float y, float width, float height, const TextureHandle& texture) override;
    void captureTime(FrameTimeStep& out, double override) const override;
    // What the render core's sprite slot drops with the device's objects.
    SpriteScreenQuad& screenQuad() { return quad_; }

private:
    EngineCore& engine_;
    SpriteScreenQuad quad_;
};

} // namespace qm
