#pragma once

#include "core/fade/BlenderFade.h"

#include <cstdint>

namespace qm {

class DataStream;

// A fade envelope between `low` and `high`: fades in from `start`, holds, and fades out
// from `end`. Its owner advances it once per frame and reads `value`. Main thread only.
struct BlenderHeader {
    static constexpr int32_t kStreamSize = 81;

    float value = 0.0f;
    bool active = false;
    BlenderFade fadeIn;
    BlenderFade fadeOut; // levels stored as one minus the level
    double start = -1.0;
    double end = -1.0;
    double elapsed = 0.0;
    float low = 0.0f;
    float high = 1.0f;
    float coefficient = 1.0f; // 0 is taken as 1 by the next start or finish

    // Script "start".
    bool beginFadeIn(double startTime, double seconds);
    // Script "finish"; on an active envelope the end time counts from now.
    bool beginFadeOut(double endTime, double seconds);
    void restart();
    void update(double frameTime);

    // Script "run": refused while active with a non-zero value.
    bool run();
    // Script "stop".
    void stop();
    // Script "enabled".
    bool enabled() const { return value != 0.0f && active; }

    // Bytes transferred, or the first negative stream result.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

private:
    void takeZeroCoefficientAsOne();
    void applyFadeOut();
};

} // namespace qm
