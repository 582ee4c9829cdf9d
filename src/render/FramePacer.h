#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace qm {

// Keeps presented frames at least one refresh interval apart, as a device waiting for the
// vertical blank does. Measured from the previous present, so a device that already waits
// is not held any further and no phase builds up against the display.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // The time now, and a wait until a time; tests give a clock of their own.
    using Now = std::function<Clock::time_point()>;
    using SleepUntil = std::function<void(Clock::time_point)>;

    FramePacer();
    FramePacer(Now now, SleepUntil sleepUntil);

    void wait(uint32_t hertz);
    // The rate presents are held to for a presentation interval at a refresh rate: 0 (unpaced)
    // for an immediate interval, the refresh rate divided by the interval's count otherwise.
    static uint32_t pacedRate(uint32_t presentationInterval, uint32_t refreshHz);

private:
    Now now_;
    SleepUntil sleepUntil_;
    Clock::time_point last_;
    bool started_ = false;
};

} // namespace qm
