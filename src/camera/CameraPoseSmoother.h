#pragma once

#include "core/math/Pose.h"
#include "core/smooth/QuadSmooth.h"

#include <cstdint>

namespace qm {

class DataStream;

// Eases the camera toward a fixed waypoint's pose; the mouse turns its target as it does
// the eye's. Main thread only.
class CameraPoseSmoother {
public:
    CameraPoseSmoother();
    ~CameraPoseSmoother();
    CameraPoseSmoother(const CameraPoseSmoother&) = delete;
    CameraPoseSmoother& operator=(const CameraPoseSmoother&) = delete;

    void setPose(double time, const Pose& pose);
    void rotate(double time, float dx, float dy);
    // The smoothed rotation, set back by distance along its Z axis.
    void computePose(double time, Pose& out);
    void release() { rotation.release(); }

    // Bytes transferred, or the first negative result.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    float distance = 0.0f;
    Vector3 position{};
    QuadSmooth rotation;
};

} // namespace qm
