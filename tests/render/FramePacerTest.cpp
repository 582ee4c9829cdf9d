#include "render/FramePacer.h"

#include "platform/gfx/Caps.h"

#include <gtest/gtest.h>

#include <thread>

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;

TEST(FramePacer, HoldsQuickFramesToTheRateAndLetsSlowOnesThrough)
{
    FramePacer pacer;
    pacer.wait(20);
    const auto start = Clock::now();
    for (int i = 0; i < 4; ++i)
        pacer.wait(20);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190)); // four 50 ms intervals

    // A frame that already took longer than the interval is not held for another one.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    const auto late = Clock::now();
    pacer.wait(20);
    EXPECT_LT(Clock::now() - late, std::chrono::milliseconds(40));
}

TEST(FramePacer, OnlyAnIntervalThatWaitsForTheDisplayIsPaced)
{
    struct Case {
        uint32_t interval;
        uint32_t refresh;
        uint32_t rate;
    };
    const Case cases[] = {{gfx::interval::Immediate, 60, 0}, {gfx::interval::Default, 75, 75},
                          {gfx::interval::One, 0, 60},        {gfx::interval::Two, 60, 30},
                          {gfx::interval::Three, 90, 30},     {gfx::interval::Four, 100, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(FramePacer::pacedRate(c.interval, c.refresh), c.rate) << c.interval;
}

} // namespace
} // namespace qm
