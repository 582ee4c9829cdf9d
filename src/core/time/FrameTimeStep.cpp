#include "core/time/FrameTimeStep.h"

#include "core/time/TimeManager.h"

#include <algorithm>

namespace qm {

namespace {

// A long frame at a high minimum rate would otherwise run without end (1e30 fps gives
// sub-steps of 1e-30 s): past this many, the sub-steps grow instead.
constexpr double kMaxSubSteps = 256.0;
// Rounding leaves a few 1e-18 s after the last full sub-step of a frame that is an exact
// multiple of the limit: such a rest belongs to the step before it.
constexpr double kRelativeTolerance = 1e-9;

void take(ClockStep& target, const Time& clock)
{
    target.time = clock.time;
    target.step = clock.delta;
}

bool stepRemaining(ClockStep& clock)
{
    if (clock.remaining == 0.0)
        return false;
    if (clock.remaining <= clock.step * (1.0 + kRelativeTolerance)) {
        clock.step = clock.remaining;
        clock.remaining = 0.0;
    } else {
        clock.remaining -= clock.step;
    }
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
    const double limit = std::max(maxStep * scale, clock.step / kMaxSubSteps);
    if (clock.step > limit * (1.0 + kRelativeTolerance)) {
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
