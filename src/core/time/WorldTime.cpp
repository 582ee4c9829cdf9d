/*
 * Turns a running counter into clock steps: step measures the counts since its previous call and
 * scales them by the speed, while now looks ahead without changing the clock. A zero frequency
 * marks a clock that has not started, whose first measured step only records the counter.
 */
#include "core/time/WorldTime.h"

#include "core/time/PerformanceCounter.h"

namespace qm {

namespace {

int64_t readPerformanceCounter(void*)
{
    return PerformanceCounter::read();
}

} // namespace

WorldTime::WorldTime()
    : source_(readPerformanceCounter), countsPerSecond_(PerformanceCounter::kFrequency)
{
}

void WorldTime::setCounter(CounterSource source, void* context, int64_t countsPerSecond)
{
    source_ = source;
    context_ = context;
    countsPerSecond_ = countsPerSecond;
    frequency = 0;
}

void WorldTime::restart()
{
    delta = 0.0;
    frequency = 0;
}

double WorldTime::step(double speed)
{
    if (fixedStep_ > 0.0)
        return fixedStep_ * speed;
    const int64_t counter = readCounter();
    if (frequency == 0) {
        frequency = countsPerSecond_;
        lastCounter = counter;
        return 0.0;
    }
    // A negative difference is taken as a 32-bit wrap: from 4294967290 to 4 gives -4294967286 +
    // 4294967296 = 10.
    int64_t difference = counter - lastCounter;
    if (difference < 0)
        difference += int64_t(1) << 32;
    lastCounter = counter;
    const double seconds = double(difference) / double(frequency);
    // A gap over the limit is dropped, not shortened; lastCounter has already moved, so it is not
    // made up later.
    return seconds > kLongestStep ? 0.0 : seconds * speed;
}

// A stopped clock stays stopped here: its next step must still restart measuring.
double WorldTime::now(double speed)
{
    if (fixedStep_ > 0.0)
        return time;
    if (frequency == 0)
        return 0.0;
    return time + speed * double(readCounter() - lastCounter) / double(frequency);
}

} // namespace qm
