/*
 * Checks how a frame's clock steps are cut into sub-steps no longer than a limit. splitSubSteps
 * prepares the first sub-step in place, and nextSubStep then moves on to the following one until
 * it returns false. The helper subSteps records that sequence for the world clock, and the tests
 * compare its lengths, end times and sum. The last test covers how the clocks are filled from a
 * TimeManager and copied.
 */
#include "core/time/FrameTimeStep.h"

#include "core/time/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qm {
namespace {

struct SubStep {
    // Clock time at the end of the sub-step, so the last one equals the frame's own time.
    double time;
    double step;
};

// Runs the main loop's sub-step split over one clock step ending at endTime.
std::vector<SubStep> subSteps(double limit, double step, double endTime, double scale = 1.0)
{
    FrameTimeStep frame;
    frame.world = {endTime, step, 0.0};
    frame.splitSubSteps(limit, scale);
    // The first sub-step is already current after the split; recording only inside the loop would
    // lose it.
    std::vector<SubStep> seen{{frame.world.time, frame.world.step}};
    while (frame.nextSubStep())
        seen.push_back({frame.world.time, frame.world.step});
    return seen;
}

TEST(FrameTimeStep, SplitsLongFramesIntoSubSteps)
{
    struct Case {
        double limit;
        double step;
        std::vector<double> steps;
    };
    // A step of 0.025 with limit 0.01 gives 0.01, 0.01 and the rest, 0.005. A zero step still
    // yields one sub-step of length zero.
    const Case cases[] = {
        {1.0 / 60, 0.02, {1.0 / 60, 0.02 - 1.0 / 60}},
        {0.01, 0.025, {0.01, 0.01, 0.005}},
        {1.0 / 60, 0.01, {0.01}},
        {1.0 / 60, 1.0 / 60, {1.0 / 60}},
        {0.1, 0.0, {0.0}},
    };
    for (const Case& c : cases) {
        const std::vector<SubStep> seen = subSteps(c.limit, c.step, 10.0);
        ASSERT_EQ(seen.size(), c.steps.size()) << c.limit << " " << c.step;
        // For step 0.025 the frame starts at 9.975, and the sub-steps must end at 9.985, 9.995 and
        // 10.0.
        double start = 10.0 - c.step;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i].step, c.steps[i], 1e-12) << c.step << " sub-step " << i;
            start += c.steps[i];
            EXPECT_NEAR(seen[i].time, start, 1e-12) << c.step << " sub-step " << i;
        }
        EXPECT_NEAR(seen.back().time, 10.0, 1e-12);
    }
}

TEST(FrameTimeStep, ExactMultipleOfTheLimitGetsNoRoundingSubStep)
{
    // These are 3, 6 and 2 times the limit. Rounding in the repeated subtraction could leave a
    // tiny extra sub-step, which the count and the lower bound of half a limit would both catch.
    for (const double step : {0.05, 0.1, 1.0 / 30}) {
        const std::vector<SubStep> seen = subSteps(1.0 / 60, step, 10.0);
        EXPECT_EQ(seen.size(), size_t(std::lround(step * 60))) << step;
        EXPECT_GT(seen.back().step, 1.0 / 120) << step;
        EXPECT_NEAR(seen.back().time, 10.0, 1e-12) << step;
    }
}

TEST(FrameTimeStep, SubStepsPerFrameAreCapped)
{
    // This limit would ask for about 2e28 sub-steps. The cap must not lose time: the sum and the
    // end time still have to match.
    const std::vector<SubStep> seen = subSteps(1e-30, 0.02, 1.0);
    ASSERT_LE(seen.size(), 256u);
    double total = 0.0;
    for (const SubStep& s : seen)
        total += s.step;
    EXPECT_NEAR(total, 0.02, 1e-12);
    EXPECT_NEAR(seen.back().time, 1.0, 1e-12);
}

TEST(FrameTimeStep, ScaleMultipliesStepAndLimit)
{
    // The step becomes 0.01 and the limit 0.5/85, about 0.00588, which leaves about 0.00412 for
    // the second sub-step.
    const std::vector<SubStep> seen = subSteps(1.0 / 85, 0.02, 1.0, 0.5);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0].step, 0.5 / 85, 1e-12);
    EXPECT_NEAR(seen[1].step, 0.01 - 0.5 / 85, 1e-12);
}

TEST(FrameTimeStep, ClocksSplitIndependently)
{
    FrameTimeStep frame;
    frame.game = {5.0, 0.0, 0.0};
    frame.world = {2.0, 0.05, 0.0};
    frame.real = {3.0, 0.01, 0.0};
    // World splits into 0.02, 0.02 and 0.01. Game and real are within the limit and must keep
    // their values while world advances.
    frame.splitSubSteps(0.02, 1.0);
    int count = 1;
    while (frame.nextSubStep()) {
        ++count;
        EXPECT_EQ(frame.game.time, 5.0);
        EXPECT_EQ(frame.game.step, 0.0);
        EXPECT_EQ(frame.real.time, 3.0);
        EXPECT_EQ(frame.real.step, 0.01);
    }
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(frame.world.time, 2.0, 1e-12);
}

TEST(FrameTimeStep, CaptureAndCopyOverrideTheSteps)
{
    TimeManager clocks;
    clocks.game().time = 1.0;
    clocks.game().delta = 0.1;
    clocks.world().time = 2.0;
    clocks.world().delta = 0.2;
    clocks.real().time = 3.0;
    clocks.real().delta = 0.3;
    FrameTimeStep frame;
    frame.game.remaining = 9.0;
    frame.capture(clocks);
    EXPECT_EQ(frame.game.time, 1.0);
    EXPECT_EQ(frame.game.step, 0.1);
    EXPECT_EQ(frame.world.step, 0.2);
    EXPECT_EQ(frame.real.time, 3.0);
    EXPECT_EQ(frame.game.remaining, 9.0) << "capture leaves remaining alone";

    // The second argument replaces the clocks' own deltas, while the times are still taken from
    // the clocks.
    frame.capture(clocks, 0.0);
    EXPECT_EQ(frame.game.step, 0.0);
    EXPECT_EQ(frame.world.step, 0.0);
    EXPECT_EQ(frame.real.step, 0.0);
    EXPECT_EQ(frame.world.time, 2.0);

    FrameTimeStep copy;
    // A negative delta still copies the times.
    FrameTimeStep::copyWithDelta(-1.0, frame, copy);
    EXPECT_EQ(copy.real.time, 3.0);
    FrameTimeStep::copyWithDelta(0.5, frame, copy);
    EXPECT_EQ(copy.game.step, 0.5);
    EXPECT_EQ(copy.real.step, 0.5);
    // Unlike capture, the copy carries remaining over.
    EXPECT_EQ(copy.game.remaining, 9.0);
}

} // namespace
} // namespace qm
