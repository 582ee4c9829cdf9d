#pragma once

#include "core/math/Quaternion.h"

#include <cstdint>
#include <vector>

namespace qm {

class DataStream;

struct QuadStage {
    float timeConstant = 0.0f; // seconds
    Quaternion rotation;
    double time = 0.0;
};

// Eases a rotation toward a moving target: stage 0 is the target, every further stage
// follows the one before it, the output is the last stage. Main thread only.
struct QuadSmooth {
    double startTime = 0.0; // below 0: the next update restarts the stage clocks
    Matrix3 matrix{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}; // the last target set
    Quaternion rotation;
    std::vector<QuadStage> stages;

    QuadSmooth() = default;
    QuadSmooth(const QuadSmooth&) = default;
    QuadSmooth& operator=(const QuadSmooth&) = default;
    // Owners release the stages first; leftovers are logged.
    ~QuadSmooth();

    // n stages (new ones zero-filled), stage i's time constant first + i*step.
    void setStageTimes(int n, float first, float step);
    // The identity rotation and n fresh stages, time constants from the list if given.
    void initStages(int n, const float* timeConstants = nullptr);
    void setTarget(const Quaternion& q, double now);
    // Every stage holds q at the time now.
    void reset(const Quaternion& q, double now);
    void restartClock();
    // The stage clocks alone start again at the next update; the rotations stay.
    void restartStageTimes();
    void update(double now);
    void release();

    // Bytes transferred, or a negative result.
    int32_t write(DataStream& stream) const;
    // Stage times are not trusted across a load: the clock restarts.
    int32_t read(DataStream& stream);
};

} // namespace qm
