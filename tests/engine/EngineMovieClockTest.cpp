#include "engine/EngineMovieClock.h"

#include "core/time/TimeManager.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// On a fixed frame clock a movie sees the frames' time, however long they really took.
TEST(EngineMovieClock, FollowsTheRealClockOfAFixedStepAndTheMachineOtherwise)
{
    TimeManager time;
    const EngineMovieClock clock(time);
    const movie::SystemMovieClock machine;
    const std::int64_t before = machine.nowMicroseconds();
    EXPECT_GE(clock.nowMicroseconds(), before);

    time.setFixedStep(0.25);
    const std::int64_t start = clock.nowMicroseconds();
    for (int i = 0; i < 4; ++i)
        time.update();
    EXPECT_EQ(clock.nowMicroseconds() - start, 1000000);
}

} // namespace
} // namespace qm
