/*
 * Writes states, textures, shaders and streams straight to the device and then corrects the
 * records kept elsewhere. States and streams are marked as forgotten in the DeviceStateCache,
 * while textures and shaders are also reported to the ShaderSet when there is one. Only what was
 * touched is sent again by a later flush or setter.
 */
#include "render/CacheBypass.h"

#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/shader/ShaderSet.h"

namespace qm {

void CacheBypass::setRenderState(gfx::RenderState state, uint32_t value)
{
    device_.setRenderState(state, value);
    cache_.forgetRenderState(state);
}

void CacheBypass::setTextureStageState(uint32_t stage, gfx::TextureStageState state, uint32_t value)
{
    device_.setTextureStageState(stage, state, value);
    cache_.forgetStageState(stage, state);
}

void CacheBypass::setSamplerState(uint32_t sampler, gfx::SamplerState state, uint32_t value)
{
    device_.setSamplerState(sampler, state, value);
    cache_.forgetSamplerState(sampler, state);
}

void CacheBypass::setTransform(gfx::TransformSlot slot, const gfx::Matrix& matrix)
{
    device_.setTransform(slot, matrix);
    cache_.forgetTransform(slot);
}

void CacheBypass::setTexture(uint32_t stage, gfx::BaseTexture* texture)
{
    device_.setTexture(stage, texture);
    // The texture is noted with its new value, not forgotten, because the shader set's draw state
    // tracks it.
    if (shaders_)
        shaders_->drawState().noteTexture(int(stage), texture);
}

void CacheBypass::unbindShaders()
{
    device_.setVertexShader(nullptr);
    device_.setPixelShader(nullptr);
    // Also marks the stages if a vertex shader was noted before, as their coordinate values differ
    // without one.
    cache_.noteShaders(nullptr, nullptr);
    if (shaders_)
        shaders_->forgetCurrent();
}

void CacheBypass::setVertexDeclaration(gfx::VertexDeclaration* declaration)
{
    device_.setVertexDeclaration(declaration);
    cache_.forgetStream();
}

void CacheBypass::setStreamSource(gfx::VertexBuffer* buffer, uint32_t stride)
{
    device_.setStreamSource(0, buffer, 0, stride);
    cache_.forgetStream();
}

} // namespace qm
