#pragma once

#include "platform/gfx/Records.h"
#include "render/GpuVertexBuffer.h"
#include "render/RenderResourceManager.h"

#include <cstdint>
#include <functional>

namespace qm {

class DeviceStateCache;
class TextureHandle;
struct ShaderDrawState;

// What drawing a screen sprite uses of the render core: its state cache and device, the
// screen-quad vertex buffer (a unit quad centred on the origin), the 2D view and projection,
// the switch to the fixed pipeline, the texture binding and the draw-state commit.
struct SpriteQuadTarget {
    DeviceStateCache* cache = nullptr;
    const GpuVertexBuffer* quad = nullptr;
    gfx::Matrix view2d = gfx::Matrix::identity();
    gfx::Matrix projection2d = gfx::Matrix::identity();
    std::function<void()> unbindShaders;
    std::function<void(const TextureHandle&)> bindTexture;
    std::function<void()> commit;
    // The shader set's draw state: it takes the blend word, whose row (no depth writes, blended
    // with the texture's alpha for word 2) the commit applies over the row of what was drawn
    // before.
    ShaderDrawState* drawState = nullptr;
};

// Draws one textured screen rectangle with the fixed pipeline: blend word 2 or more uses the
// texture's alpha, below 2 it is drawn opaque. False when nothing was drawn.
bool drawSpriteQuad(const SpriteQuadTarget& target, int32_t blendWord, float x, float y, float w, float h,
                    const TextureHandle& texture);

// The unit screen quad sprites are drawn with: made on first use and dropped with the
// device's objects (the render core's sprite slot), so the first use after a reset makes it
// on the new device.
class SpriteScreenQuad final : public RenderResourceManager {
public:
    // Null when the quad cannot be made on the target's device.
    const GpuVertexBuffer* get(const GpuBufferTarget& target);

    void deallocateAll() override;
    bool allocateReferenced() override { return true; }
    void releaseUnreferenced() override {}
    void collectGarbage(const FrameTimeStep&) override {}
    void clearAllAllocated() override {}
    void releaseAll() override { deallocateAll(); }

private:
    GpuVertexBuffer quad_;
    bool made_ = false;
};

} // namespace qm
