#include "render/FramePacer.h"

#include "platform/gfx/Caps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qm {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

// A clock the test moves; a wait moves it to the time waited for.
struct TestClock {
    Clock::time_point now{};
    std::vector<Clock::time_point> waits;

    FramePacer pacer()
    {
        return FramePacer([this] { return now; }, [this](Clock::time_point until) {
            waits.push_back(until);
            now = std::max(now, until);
        });
    }
};

TEST(FramePacer, HoldsQuickFramesToTheRateAndLetsSlowOnesThrough)
{
    TestClock clock;
    FramePacer pacer = clock.pacer();
    pacer.wait(20);
    EXPECT_TRUE(clock.waits.empty()); // the first frame has nothing to keep apart from
    clock.now += milliseconds(10);
    for (int i = 0; i < 4; ++i)
        pacer.wait(20);
    EXPECT_EQ(clock.now - Clock::time_point{}, milliseconds(200)); // four 50 ms intervals
    ASSERT_EQ(clock.waits.size(), 4u);
    EXPECT_EQ(clock.waits[0] - Clock::time_point{}, milliseconds(50)); // from the previous present

    // A frame that already took longer than the interval is not held for another one.
    clock.now += milliseconds(80);
    pacer.wait(20);
    EXPECT_EQ(clock.waits.size(), 4u);
    // The next interval counts from that late present.
    pacer.wait(20);
    EXPECT_EQ(clock.now - Clock::time_point{}, milliseconds(330));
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
