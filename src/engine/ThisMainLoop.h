#pragma once

#include "engine/MainLoop.h"

namespace qm {

struct FrameTimeStep;

// The game loop: one frame of the whole engine per call.
class ThisMainLoop : public MainLoop {
public:
    explicit ThisMainLoop(EngineCore& engine) : engine_(engine) {}

    bool isReady() override { return true; }
    void frame() override;
    void idle() override {}
    // The render core's device data and the device itself, when one exists.
    void releaseDevice() override;

private:
    void updateConfiguration();
    void fixedSubSteps(FrameTimeStep& step);

    EngineCore& engine_;
};

} // namespace qm
