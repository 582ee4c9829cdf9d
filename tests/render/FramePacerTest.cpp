#include "render/FramePacer.h"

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

} // namespace
} // namespace qm
