#include "core/time/TimeManager.h"

#include "core/math/MathStream.h"

#include <cmath>

namespace qm {

namespace {

// The saved fields of one clock; mode only for the game and fixed clocks.
struct SavedClock {
    double time = 0.0;
    double cycle = 0.0;
    double delta = 0.0;
    uint8_t paused = 0;
    int32_t stepCount = 0;
    int32_t mode = 0;
};

void writeClock(StreamWriter& w, const Time& clock, bool withMode)
{
    writeF64(w, clock.time);
    writeF64(w, clock.cycle);
    writeF64(w, clock.delta);
    w.u8(clock.paused).i32(clock.stepCount);
    if (withMode)
        w.i32(clock.mode);
}

SavedClock readClock(StreamReader& r, bool withMode)
{
    SavedClock c;
    c.time = readF64(r);
    c.cycle = readF64(r);
    c.delta = readF64(r);
    c.paused = r.u8();
    c.stepCount = r.i32();
    if (withMode)
        c.mode = r.i32();
    return c;
}

// A clock read back restarts: no pending step, counter not started.
void restore(Time& clock, const SavedClock& c, bool withMode)
{
    clock.time = c.time;
    clock.cycle = c.cycle;
    clock.delta = 0.0;
    clock.paused = c.paused;
    clock.stepCount = c.stepCount;
    if (withMode)
        clock.mode = c.mode;
    clock.frequency = 0;
}

} // namespace

double TimeManager::speedFactor() const
{
    if (speedExponent == kStoppedExponent)
        return 0.0;
    return std::ldexp(1.0, speedExponent);
}

void TimeManager::setFixedStep(double seconds)
{
    // Counting restarts either way: the counter moved on while it was not read.
    world_.setFixedStep(seconds);
    real_.setFixedStep(seconds);
    world_.restart();
    real_.restart();
}

void TimeManager::update()
{
    const double speed = speedFactor();
    world_.advance(speed);
    fixed_.advance(speed);
    game_.advance(speed);
    real_.advance(1.0);
}

void TimeManager::advanceWorldClocks()
{
    world_.advance(1.0);
    real_.advance(1.0);
}

int32_t TimeManager::writeState(DataStream& stream) const
{
    StreamWriter w(stream);
    writeClock(w, game_, true);
    writeClock(w, fixed_, true);
    writeClock(w, world_, false);
    return w.result();
}

int32_t TimeManager::readState(DataStream& stream)
{
    StreamReader r(stream);
    const SavedClock game = readClock(r, true);
    const SavedClock fixed = readClock(r, true);
    const SavedClock world = readClock(r, false);
    // The fixed clock divides by its mode: 0 would make every time infinite or NaN, and
    // a negative divisor would run it backwards.
    if (!r.ok() || fixed.mode <= 0)
        return -1;
    restore(game_, game, true);
    restore(fixed_, fixed, true);
    restore(world_, world, false);
    world_.paused = 0;
    return kSavedSize;
}

} // namespace qm
