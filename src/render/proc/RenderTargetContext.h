#pragma once

#include "render/proc/ScreenQuad.h"

#include <cstdint>
#include <functional>

namespace qm {

class IniFile;
class RenderCore;
struct FrameView;

// What the render targets reach above the texture registry: the render core (clear colour,
// secondary-render flag, shader set, render list, the frame's view) and the scene and camera
// work that later subsystems wire in. Unset hooks do nothing. Main thread only.
class RenderTargetContext {
public:
    explicit RenderTargetContext(RenderCore& core) : core_(core) {}

    RenderCore& core() { return core_; }
    uint32_t clearColor() const;
    FrameView view() const;
    // Rebuilds the active list and, when the camera mode shows the scene, draws it as the main
    // frame does, with the secondary-render flag set during the draw.
    void drawView();
    // Sets the device's gamma ramp again from the render device's calibrated one.
    void resetGammaRamp();

    // What the targets read of the configuration: whether the game is 2D ([game] is2d).
    void readSettings(IniFile& config);
    // The device objects of the passes go with the device.
    void releaseDevice() { screenQuad.release(); }

    ScreenQuad screenQuad;
    // The engine's scene render settings: 1..4 depth of field, 5..7 bright pass (0 unused).
    float sceneRenderSettings[8] = {0.0f, 0.5f, 6.0f, 50.0f, 0.5f, 0.4f, 1.0f, 0.9f};

    // Scene and camera work of later subsystems.
    std::function<void()> captureFrameStep;
    std::function<void()> drawDepthOfFieldDepth;
    std::function<void(const float point[3], const float normal[3])> reflectCamera;
    std::function<void()> restoreCamera;
    std::function<void()> renderShadowCasters;

    // The save-game capture's camera work.
    bool is2d = false;
    std::function<uint32_t()> engineFlags;
    // Sets the camera mode for the capture alone, without the mode change's side effects;
    // answers the mode held before.
    std::function<int32_t(int32_t mode)> overrideCameraMode;
    std::function<void()> resetSceneCamera;
    std::function<bool()> screenNamed;
    std::function<void()> updateMovies;
    std::function<void(int32_t kind)> renderCameraView;
    std::function<bool()> overlayShown;

private:
    RenderCore& core_;
};

} // namespace qm
