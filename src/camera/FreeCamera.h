#pragma once

#include "camera/Matrix3d.h"
#include "core/math/Pose.h"

#include <cstdint>

namespace qm {

// The free-flying observer camera, driven by the input manager's look, wheel and key bits:
// it integrates them each update into a pose with short exponential smoothing, in free
// flight or orbiting a pivot in front of it. Main thread only.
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

    FreeCamera();

    void addLookDelta(float dx, float dy, double time);
    void addZoomDelta(float wheel, double time);
    void setKeyState(uint32_t bit, bool pressed, double time);
    // Releases every key and modifier bit.
    void clearKeys();
    void setTargetPose(const Pose& pose);
    void resetDefault();
    void resetAt(float distance, float height);
    // One integration step at the time given; levelMovement keeps forward movement
    // horizontal (the Editor mode).
    void update(double time, bool levelMovement = false);
    void computePose(double time, Pose& out, bool levelMovement = false);

    float slowSpeed = 0.05f;
    float normalSpeed = 8.0f;
    float fastSpeed = 40.0f;
    Matrix3d yaw;
    Matrix3d yawNext;
    double pitch = 0.0;
    double pitchNext = 0.0;
    Pose previousPose{};
    Pose rawPose{};
    double distance = 3.0;
    double distanceTarget = 3.0;
    double distanceSmooth = 3.0;
    double lastUpdate = 0.0;
    double lastInput = 0.0;
    float yawInput = 0.0f;
    float pitchInput = 0.0f;
    float wheelInput = 0.0f;
    Pose smoothPose{};
    Pose targetPose{};
    uint32_t flags = 0;

private:
    void initialiseFromTarget();
    // Travel along the view axes for a step of f seconds.
    void move(double f, double kDist, bool levelMovement);
};

} // namespace qm
