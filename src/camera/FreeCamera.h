#pragma once

#include "core/math/Pose.h"

#include <cstdint>

namespace qm {

// The free-flying editor camera, driven by the input manager's look, wheel and key bits.
// This holds the input side of it: the accumulated deltas, the key bookkeeping and the
// pose it starts from; the integration into a pose is the camera's own update.
class FreeCamera {
public:
    static constexpr uint32_t kInitialised = 2;
    static constexpr uint32_t kFreeFlight = 4;
    static constexpr uint32_t kSlow = 8;
    static constexpr uint32_t kFast = 16;
    static constexpr uint32_t kForward = 256;
    static constexpr uint32_t kBack = 512;
    static constexpr uint32_t kLeft = 1024;
    static constexpr uint32_t kRight = 2048;
    static constexpr uint32_t kBothHeld = 4096;
    static constexpr uint32_t kForwardLater = 8192;

    void addLookDelta(float dx, float dy, double time);
    void addZoomDelta(float wheel, double time);
    void setKeyState(uint32_t bit, bool pressed, double time);
    // Releases every key and modifier bit.
    void clearKeys();
    void setTargetPose(const Pose& pose);
    void resetDefault();
    void resetAt(float distance, float height);

    float slowSpeed = 0.05f;
    float normalSpeed = 8.0f;
    float fastSpeed = 40.0f;
    double lastInput = 0.0;
    float yawInput = 0.0f;
    float pitchInput = 0.0f;
    float wheelInput = 0.0f;
    Pose targetPose{};
    Pose smoothPose{};
    uint32_t flags = 0;
};

} // namespace qm
