#pragma once

#include "model/ModelDataManager.h"
#include "ui/GuiSystem.h"

#include <cstdint>

namespace qm {

struct FrameTimeStep;

// The render core: the frame order and the device data of every renderer part.
// Seam: every step succeeds and draws nothing.
class RenderCore {
public:
    bool initForDevice();
    bool initResources();
    bool allocateRenderObjects();
    void showSplash();
    void updateFrame(const FrameTimeStep& frame);
    void setPostProcessingState(int32_t state) { postProcessingState_ = state; }
    void renderFrame();
    void deallocate();
    void shutdown();

    GuiSystem& gui() { return gui_; }
    ModelDataManager& models() { return models_; }
    int32_t framesRendered() const { return framesRendered_; }

private:
    GuiSystem gui_;
    ModelDataManager models_;
    int32_t postProcessingState_ = 0;
    int32_t framesRendered_ = 0;
    bool allocated_ = false;
};

} // namespace qm
