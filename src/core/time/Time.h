#pragma once

#include <cstdint>

namespace qm {

// Base of the engine's clocks. Fields keep the order of the stored form.
class Time {
public:
    static constexpr double kCycleLength = 300.0;

    virtual ~Time() = default;

    // The clock's time if it were stepped now, without stepping it.
    virtual double now(double speed);
    // Steps the clock by step(speed).
    virtual void advance(double speed);
    // The length of the next step; world clocks consume counter time.
    virtual double step(double speed) = 0;

    int64_t frequency = 0; // world clocks only; 0 means not started
    int64_t lastCounter = 0;
    double time = 0.0;
    double cycle = 0.0;
    double delta = 0.0;
    uint8_t paused = 0;
    int32_t stepCount = 0;
    int32_t mode = 0; // the game clock's followed clock, the fixed clock's divisor
};

} // namespace qm
