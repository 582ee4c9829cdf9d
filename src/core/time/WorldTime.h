#pragma once

#include "core/time/Time.h"

namespace qm {

// A clock driven by the performance counter.
class WorldTime : public Time {
public:
    // Counter reader and its counts per second; tests give their own.
    using CounterSource = int64_t (*)(void* context);
    static constexpr double kLongestStep = 2.0;

    WorldTime();

    double now(double speed) override;
    double step(double speed) override;

    // Clears the frequency and the last step: the next step answers 0 and measures from then.
    void restart();
    void setCounter(CounterSource source, void* context, int64_t countsPerSecond);
    // Above 0: every step is that many seconds (times the speed) and the counter is not
    // read, so runs repeat exactly.
    void setFixedStep(double seconds) { fixedStep_ = seconds; }
    double fixedStep() const { return fixedStep_; }

private:
    int64_t readCounter() { return source_(context_); }

    CounterSource source_;
    void* context_ = nullptr;
    int64_t countsPerSecond_;
    double fixedStep_ = 0.0;
};

} // namespace qm
