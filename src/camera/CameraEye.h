#pragma once

#include "core/math/Pose.h"
#include "core/smooth/QuadSmooth.h"

#include <cstdint>
#include <optional>

namespace qm {

class DataStream;

// The main character's movement controller as the eye sees it.
class EyeController {
public:
    virtual ~EyeController() = default;
    virtual float eyeHeight() const = 0;
    // Moves an eye-space pose into the world.
    virtual void placeCameraPose(Pose& pose) const = 0;
};

// The first-person eye: a smoothed look rotation turned by the mouse and an eye height
// blended toward the main character's. Main thread only.
class CameraEye {
public:
    CameraEye();
    ~CameraEye();
    CameraEye(const CameraEye&) = delete;
    CameraEye& operator=(const CameraEye&) = delete;

    // Heights follow the main controller's eye height, or 0 without one.
    void resetHeight(double time, std::optional<float> eyeHeight);
    void reset(double time, const Pose& pose, std::optional<float> eyeHeight);
    void rotate(double time, float dx, float dy);
    void update(double time);
    // The eye pose: the smoothed rotation at the eye height, placed by the controller when
    // there is one (else left in eye space), pulled back along +Z.
    void computePose(double time, Pose& out, const EyeController* controller);
    // Frees the smoother's stages before the destructor (the engine's shutdown order).
    void release() { rotation.release(); }

    // Bytes transferred, or the first negative result.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    Vector3 offset{};
    float pullBack = 0.0f;
    QuadSmooth rotation;
    float height = 0.0f;
    float heightFrom = 0.0f;
    float heightTo = 0.0f;
    float heightStart = 0.0f;
    float heightBlend = 0.2f;
};

} // namespace qm
