#pragma once

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/RenderStates.h"

#include <cstdint>

namespace qm {

namespace gfx {
class BaseTexture;
class Device;
class VertexBuffer;
class VertexDeclaration;
} // namespace gfx

class DeviceStateCache;
class ShaderSet;

// Device writes that go around the state cache, for drawing code with fixed states of its own
// (the overlay's quads): each value goes to the device, and the cache (and the shader set's
// stage textures and current shaders, when given) forgets at once what it believed the device
// held there, so that the next cached draw sends what it wants.
class CacheBypass {
public:
    CacheBypass(gfx::Device& device, DeviceStateCache& cache, ShaderSet* shaders = nullptr)
        : device_(device), cache_(cache), shaders_(shaders)
    {
    }

    gfx::Device& device() const { return device_; }

    void setRenderState(gfx::RenderState state, uint32_t value);
    void setTextureStageState(uint32_t stage, gfx::TextureStageState state, uint32_t value);
    void setSamplerState(uint32_t sampler, gfx::SamplerState state, uint32_t value);
    void setTransform(gfx::TransformSlot slot, const gfx::Matrix& matrix);
    void setTexture(uint32_t stage, gfx::BaseTexture* texture);
    // No vertex or pixel shader: the fixed pipeline.
    void unbindShaders();
    void setVertexDeclaration(gfx::VertexDeclaration* declaration);
    void setStreamSource(gfx::VertexBuffer* buffer, uint32_t stride);

private:
    gfx::Device& device_;
    DeviceStateCache& cache_;
    ShaderSet* shaders_;
};

} // namespace qm
