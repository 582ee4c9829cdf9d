#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/RenderStates.h"
#include "platform/gfx/DeviceState.h"

namespace qm::gfx {

// Carries render and sampler states into GL: render states on the context, sampler states
// on one GL sampler object per stage.
class GlPipelineState {
public:
    GlPipelineState();
    ~GlPipelineState();
    GlPipelineState(const GlPipelineState&) = delete;
    GlPipelineState& operator=(const GlPipelineState&) = delete;

    // Whether the context offers mirror-clamp for address mode 5; else it mirrors.
    void setMirrorClamp(bool offered) { mirrorClamp_ = offered; }
    void applyRenderState(RenderState state, const DeviceState& s);
    void applySamplerState(std::uint32_t sampler, const DeviceState& s);
    void applyAll(const DeviceState& s);
    // Binds the sampler objects to their units again after a pass that unbound them.
    void bindSamplers();
    // Full colour, depth and stencil writes for a clear; restore() puts the states back.
    void openWrites();
    void restoreWrites(const DeviceState& s);
    // Reads the precision of the draw framebuffer's depth buffer, which scales the depth bias.
    void depthBufferChanged(const DeviceState& s);

private:
    void blend(const DeviceState& s);
    void depth(const DeviceState& s);
    void stencil(const DeviceState& s);
    void cull(const DeviceState& s);
    void colorMask(const DeviceState& s);

    std::array<std::uint32_t, DeviceState::kSamplers> samplers_{};
    bool mirrorClamp_ = false;
    float depthSteps_ = 16777215.0f; // depth units to GL's steps of the bound depth buffer
};

} // namespace qm::gfx
