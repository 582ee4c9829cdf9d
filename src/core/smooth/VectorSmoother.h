#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace qm {

class DataStream;

struct VectorStage {
    float timeConstant = 0.0f; // seconds
    Vector3 value;
    double time = 0.0; // 0: not yet set
};

// Eases a vector toward a moving target: stage 0 is the target, every further stage
// follows the one before it, the output is the last stage. Main thread only.
struct VectorSmoother {
    double time = 0.0; // saved and restored, not used by the update
    std::vector<VectorStage> stages;
    Vector3 value;

    VectorSmoother() = default;
    VectorSmoother(const VectorSmoother&) = default;
    VectorSmoother& operator=(const VectorSmoother&) = default;
    // Owners release the stages first; leftovers are logged.
    ~VectorSmoother();

    // n stages (new ones zero-filled), stage i's time constant first + i*step.
    void setStageTimes(int n, float first, float step);
    // Stage 0 takes v at the time now.
    void setTarget(const Vector3& v, double now);
    // The value and every stage take v at the time now.
    void reset(const Vector3& v, double now);
    void restartClock();
    void update(double now);
    void release();

    // Bytes transferred, or a negative result.
    int32_t write(DataStream& stream) const;
    // Stage times are not trusted across a load: the clock restarts, unless the owner's clock
    // comes back with the save (keepClock).
    int32_t read(DataStream& stream, bool keepClock = false);
};

} // namespace qm
