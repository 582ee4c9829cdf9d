/*
 * Declares the store of device state: maps of explicitly set values, plus public members for state
 * that needs no checking on assignment. Stage numbers go through samplerSlot before they index the
 * sampler array, and samplerStage turns a slot back. A new object already holds the defaults, and
 * resetToDefaults brings them back later.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/gfx/ConstantBank.h"
#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/Result.h"

namespace qm::gfx {

// Every state value a device answers for, with the initial values of a new or reset device.
class DeviceState {
public:
    // Pixel samplers 0..15, then the vertex samplers of stages 257..260 in slots 16..19.
    static constexpr std::uint32_t kPixelSamplers = 16;
    // Vertex sampler stages start far from the pixel ones, so they are packed behind them to keep
    // the array dense.
    static constexpr std::uint32_t kVertexSamplerStage = 257;
    static constexpr std::uint32_t kSamplers = kPixelSamplers + 4;
    // The slot of a sampler stage; kSamplers for stages no sampler has.
    static constexpr std::uint32_t samplerSlot(std::uint32_t stage)
    {
        if (stage < kPixelSamplers)
            return stage;
        // Stage 257 maps to slot 16 and 260 to slot 19; 256 and 261 fall through.
        if (stage >= kVertexSamplerStage && stage - kVertexSamplerStage < kSamplers - kPixelSamplers)
            return stage - kVertexSamplerStage + kPixelSamplers;
        return kSamplers;
    }
    static constexpr std::uint32_t samplerStage(std::uint32_t slot)
    {
        // The inverse of samplerSlot for slots below kSamplers: 5 stays 5 and 17 gives 258.
        return slot < kPixelSamplers ? slot : slot - kPixelSamplers + kVertexSamplerStage;
    }
    static constexpr std::uint32_t kStages = 8;
    static constexpr std::uint32_t kClipPlanes = 6;

    DeviceState();
    void resetToDefaults(bool autoDepthStencil, const Viewport& viewport);

    Result setRenderState(RenderState state, std::uint32_t value);
    Result getRenderState(RenderState state, std::uint32_t& value) const;
    Result setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value);
    Result getSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t& value) const;
    Result setStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value);
    Result getStageState(std::uint32_t stage, TextureStageState state, std::uint32_t& value) const;
    Result setTransform(TransformSlot slot, const Matrix& m);
    Result getTransform(TransformSlot slot, Matrix& out) const;
    void setLight(std::uint32_t index, const Light& light);
    Result getLight(std::uint32_t index, Light& out) const;
    void enableLight(std::uint32_t index, bool enable);
    Result getLightEnable(std::uint32_t index, bool& out) const;
    // The enabled lights in index order, at most `max`.
    std::vector<Light> enabledLights(std::size_t max) const;
    Result setClipPlane(std::uint32_t index, const float plane[4]);
    Result getClipPlane(std::uint32_t index, float plane[4]) const;

    Material material;
    Viewport viewport;
    GammaRamp gamma;
    // The argument is the number of float registers; the integer and boolean banks have 16 each.
    ShaderConstants vertexConstants{256};
    ShaderConstants pixelConstants{224};

private:
    struct LightSlot {
        Light light;
        bool enabled = false;
    };

    // Keyed by the numeric state. A missing key means the default applies, not that the state is
    // invalid.
    std::map<std::uint32_t, std::uint32_t> renderStates_;
    std::array<std::map<std::uint32_t, std::uint32_t>, kSamplers> samplerStates_;
    std::array<std::map<std::uint32_t, std::uint32_t>, kStages> stageStates_;
    std::map<std::uint32_t, Matrix> transforms_;
    // The ordering by index matters: enabledLights relies on it to choose which lights fit.
    std::map<std::uint32_t, LightSlot> lights_;
    std::array<std::array<float, 4>, kClipPlanes> clipPlanes_{};
    // Decides what ZEnable reads as until a caller sets it.
    bool autoDepthStencil_ = false;
};

} // namespace qm::gfx
