#pragma once

#include <array>
#include <cstdint>

namespace qm {

class DeviceStateCache;
namespace gfx { class BaseTexture; }

// The blend, alpha-test, depth, culling and fog settings and the stage textures of the next
// draw. Writers set a field and clear its applied flag; apply() sends what is pending.
struct ShaderDrawState {
    static constexpr int kStages = 16;
    static constexpr int32_t kBlendModes = 13;

    std::array<uint8_t, kStages> stageSet{};
    std::array<uint8_t, kStages> stageApplied{};
    std::array<gfx::BaseTexture*, kStages> stageTextures{};
    bool alphaTestApplied = false;
    bool blendApplied = false;
    bool cullApplied = false;
    bool depthApplied = false;
    int32_t alphaTest = 0;
    int32_t blendMode = 0;
    int32_t cullMode = 0;
    int32_t depthFunction = 0;
    int32_t fogMode = 0;
    float fogStart = 0.0f; // the density for the exponential modes
    float fogEnd = 0.0f;
    float fogColor[3] = {};

    // Forgets the stage textures and marks every setting for applying again.
    void resetFrame();
    void setTexture(int stage, gfx::BaseTexture* texture);
    // A texture set on the device around this state (CacheBypass): it is what the stage holds,
    // so that a binding of any other texture there is sent again.
    void noteTexture(int stage, gfx::BaseTexture* texture);
    // Writes the pending settings into the cache's wanted states and sends the stage textures.
    void apply(DeviceStateCache& cache);

private:
    void applyFog(DeviceStateCache& cache) const;
    void applyCulling(DeviceStateCache& cache);
    void applyAlphaTest(DeviceStateCache& cache);
    void applyBlend(DeviceStateCache& cache);
    void applyDepth(DeviceStateCache& cache);
    void applyTextures(DeviceStateCache& cache);
};

// 0x00RRGGBB from three floats in 0..1, each scaled by 255 and truncated.
uint32_t packColorRGB(float red, float green, float blue);

} // namespace qm
