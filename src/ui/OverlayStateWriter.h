#pragma once

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/RenderStates.h"
#include "render/CacheBypass.h"

#include <array>
#include <cstdint>

namespace qm {

// The overlay's device writes within one stretch of its own drawing: a value the device holds
// from an earlier write of the stretch is not sent again, and the state cache forgets a place
// at its first write only (nothing else draws in the stretch, so it cannot learn it again).
// A stretch ends with `restart`: at the pass's start and after anything drew through the
// cache in between (an overlay particle).
class OverlayStateWriter {
public:
    explicit OverlayStateWriter(CacheBypass bypass) : bypass_(bypass) {}

    void restart();
    void renderState(gfx::RenderState state, uint32_t value);
    void stageState(uint32_t stage, gfx::TextureStageState state, uint32_t value);
    void samplerState(uint32_t sampler, gfx::SamplerState state, uint32_t value);
    void transform(gfx::TransformSlot slot, const gfx::Matrix& matrix);
    void texture(uint32_t stage, gfx::BaseTexture* texture);
    void stream(gfx::VertexBuffer* buffer, uint32_t stride);
    CacheBypass& bypass() { return bypass_; }

private:
    static constexpr uint32_t kRenderIds = 256;
    static constexpr uint32_t kStages = 3;
    static constexpr uint32_t kStageIds = 33;
    static constexpr uint32_t kSamplers = 2;
    static constexpr uint32_t kSamplerIds = 14;
    static constexpr uint32_t kTransforms = 5; // view, projection, texture 0 and 1, world

    // A place's value and the stretch it was written in (0: none yet).
    struct Held {
        uint32_t value = 0;
        uint32_t stretch = 0;
    };
    // True when the place must be written; the first write of the stretch also makes the
    // cache forget (`first`).
    bool take(Held& held, uint32_t value, bool& first) const;
    static int32_t transformIndex(gfx::TransformSlot slot);

    CacheBypass bypass_;
    uint32_t stretch_ = 1;
    std::array<Held, kRenderIds> render_{};
    std::array<std::array<Held, kStageIds>, kStages> stage_{};
    std::array<std::array<Held, kSamplerIds>, kSamplers> sampler_{};
    std::array<gfx::Matrix, kTransforms> matrices_{};
    std::array<uint32_t, kTransforms> matrixStretch_{};
    std::array<gfx::BaseTexture*, kStages> textures_{};
    std::array<uint32_t, kStages> textureStretch_{};
    gfx::VertexBuffer* buffer_ = nullptr;
    uint32_t stride_ = 0;
    uint32_t streamStretch_ = 0;
};

} // namespace qm
