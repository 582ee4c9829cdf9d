#pragma once

#include "render/DrawCommit.h"
#include "render/VideoSettings.h"

#include <array>
#include <cstdint>
#include <functional>

namespace qm {

class DeviceStateCache;
class RenderCore;
class RenderDevice;
class ShaderSet;
class TextureHandle;

// What materials, texture binding, the element passes and the dynamic batch read from the
// render core: the current video settings row, the shaders and draw state, the state cache,
// the scene's fog and the system textures. The render core fills the current one; tests
// fill their own. Main thread only.
struct MaterialEnvironment {
    static constexpr int32_t kSceneRenderSettings = 12;
    static constexpr int32_t kSystemTextures = 32;
    // System texture slots the passes use.
    static constexpr int32_t kProcWhiteMap = 8;
    static constexpr int32_t kWaterWave = 11;
    static constexpr int32_t kWaterNormal = 12;
    static constexpr int32_t kProcMirror = 13;
    static constexpr int32_t kWaterLsX = 20;

    const VideoSettings* video = nullptr;     // none: the device's current row, else the defaults
    const RenderDevice* device = nullptr;     // filter and address tables; none: defaults
    ShaderSet* shaders = nullptr;
    DeviceStateCache* cache = nullptr;
    bool alphaGreaterEqual = true;            // the device can compare alpha with GREATEREQUAL
    const float* sceneRenderSettings = nullptr; // twelve values; none: the defaults
    float shadowOffset = 0.007f;
    bool secondaryRender = false;
    const bool* secondaryRenderFlag = nullptr; // the render core's, when attached
    std::array<TextureHandle*, kSystemTextures> systemTextures{};
    bool hasScene = false;                    // a current scene exists
    bool hasCamera = false;                   // the scene has a current camera (the shaders' view is its)
    TextureHandle* skyTexture = nullptr;      // the current scene's current sky texture
    TextureHandle* shadowTexture = nullptr;   // the current scene's shadow texture
    std::function<double()> realTime;         // the real clock in seconds; unset: 0
    DrawCommit commit;                        // draw state, shaders and state flushes before a draw
    int32_t lightAreaKind = 2;                // lights drawn: 0 exterior, 1 interior, 2 any
    std::array<float, 3> lightDiffuseScale{1.0f, 1.0f, 1.0f};
    std::array<float, 3> lightSpecularScale{1.0f, 1.0f, 1.0f};

    const VideoSettings& settings() const { return video ? *video : deviceSettings(); }
    float sceneValue(int32_t index) const;
    bool secondary() const { return secondaryRenderFlag ? *secondaryRenderFlag : secondaryRender; }
    double time() const { return realTime ? realTime() : 0.0; }
    TextureHandle* systemTexture(int32_t slot) const;
    void commitDraw() const;

    // Takes the render core's device row, state cache, shaders and commit.
    void attach(RenderCore& core);

    static MaterialEnvironment& current() { return current_ ? *current_ : fallback(); }
    // Replaces the current environment (none: back to an empty one).
    static void setCurrent(MaterialEnvironment* environment) { current_ = environment; }

private:
    // The device's current row, else the defaults.
    const VideoSettings& deviceSettings() const;
    static MaterialEnvironment& fallback();
    static inline MaterialEnvironment* current_ = nullptr;
};

} // namespace qm
