#include "core/time/FrameTimeStep.h"

#include "core/time/TimeManager.h"

namespace qm {

namespace {

void take(ClockStep& target, const Time& clock)
{
    target.time = clock.time;
    target.step = clock.delta;
}

bool stepRemaining(ClockStep& clock)
{
    if (clock.remaining == 0.0)
        return false;
    if (clock.remaining < clock.step)
        clock.step = clock.remaining;
    clock.remaining -= clock.step;
    clock.time += clock.step;
    return true;
}

} // namespace

void FrameTimeStep::overrideSteps(double override)
{
    if (override >= 0.0)
        game.step = world.step = real.step = override;
}

void FrameTimeStep::capture(const TimeManager& clocks, double override)
{
    take(game, clocks.game());
    take(world, clocks.world());
    take(real, clocks.real());
    overrideSteps(override);
}

void FrameTimeStep::copyWithDelta(double override, const FrameTimeStep& source, FrameTimeStep& target)
{
    target = source;
    target.overrideSteps(override);
}

bool FrameTimeStep::splitSubSteps(double maxStep, double scale)
{
    clampClock(maxStep, scale, game);
    clampClock(maxStep, scale, world);
    clampClock(maxStep, scale, real);
    return true;
}

void FrameTimeStep::clampClock(double maxStep, double scale, ClockStep& clock)
{
    clock.step *= scale;
    clock.remaining = 0.0;
    const double limit = maxStep * scale;
    if (clock.step > limit) {
        clock.remaining = clock.step - limit;
        clock.time -= clock.remaining;
        clock.step = limit;
    }
}

bool FrameTimeStep::nextSubStep()
{
    const bool gameMoved = stepRemaining(game);
    const bool worldMoved = stepRemaining(world);
    const bool realMoved = stepRemaining(real);
    return gameMoved || worldMoved || realMoved;
}

} // namespace qm
