/*
 * Drives the engine's clocks from a counter that moves only when a test says so, which makes every
 * step exact. The fixture attaches one counter to the world and real clocks; frame() moves it and
 * calls update(), through which the game and fixed clocks advance as well. The first update only
 * takes a starting count, so the fixture spends it before the test body runs. The cases cover step
 * limits, speed, modes, pausing, loading frames, resets, the saved form and fixed steps.
 */
#include "core/time/TimeManager.h"

#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/LocalDateTime.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace qm {
namespace {

// A counter of milliseconds that the test moves by hand.
struct FakeCounter {
    int64_t value = 1000;

    static int64_t read(void* self) { return static_cast<FakeCounter*>(self)->value; }
    // 1000 counts make a second, so one count is a millisecond. The clock gets this object's
    // address, so the counter must stay in place as long as the clock reads it.
    void attach(WorldTime& clock) { clock.setCounter(read, this, 1000); }
};

class TimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        counter.attach(clocks.world());
        counter.attach(clocks.real());
        clocks.update(); // first step of the world clocks is 0
    }

    void frame(int64_t milliseconds)
    {
        counter.value += milliseconds;
        clocks.update();
    }

    // Declared before the clocks, so it is destroyed after them.
    FakeCounter counter;
    TimeManager clocks;
};

TEST_F(TimeManagerTest, FirstStepIsZeroAndLongStepsCountAsZero)
{
    EXPECT_EQ(clocks.world().delta, 0.0);
    struct Case { int64_t ms; double step; };
    // A step of 2000 ms still counts in full, while one of 2500 ms is dropped to 0 rather than cut
    // to a maximum. The world time below is therefore 0 + 2.0 + 0.016.
    for (const Case c : {Case{2500, 0.0}, Case{2000, 2.0}, Case{16, 0.016}}) {
        frame(c.ms);
        EXPECT_DOUBLE_EQ(clocks.world().delta, c.step) << c.ms;
        EXPECT_DOUBLE_EQ(clocks.real().delta, c.step) << c.ms;
        EXPECT_DOUBLE_EQ(clocks.game().delta, c.step) << c.ms;
    }
    EXPECT_DOUBLE_EQ(clocks.world().time, 2.016);
}

TEST_F(TimeManagerTest, CounterRunningBackwardsGains2To32Counts)
{
    counter.value = 5000;
    // The last count lies 2^32 - 100 above the current one. The difference is negative, and adding
    // 2^32 to it leaves 100 counts, or 0.1 s.
    clocks.world().lastCounter = 5000 + (int64_t(1) << 32) - 100;
    clocks.world().advance(1.0);
    EXPECT_DOUBLE_EQ(clocks.world().delta, 0.1);
}

TEST_F(TimeManagerTest, SpeedFactorFollowsTheExponent)
{
    struct Case { int32_t exponent; double factor; };
    // The factor is 2 to the exponent down to -4, which gives 0.0625. At -5 it is 0 and not
    // 0.03125, so the scaled clocks stand still.
    for (const Case c : {Case{0, 1.0}, Case{2, 4.0}, Case{-1, 0.5}, Case{-4, 0.0625}, Case{-5, 0.0}}) {
        clocks.speedExponent = c.exponent;
        EXPECT_EQ(clocks.speedFactor(), c.factor) << c.exponent;
        frame(100);
        EXPECT_DOUBLE_EQ(clocks.world().delta, 0.1 * c.factor) << c.exponent;
        EXPECT_DOUBLE_EQ(clocks.fixed().delta, c.factor / 40) << c.exponent;
        EXPECT_DOUBLE_EQ(clocks.real().delta, 0.1) << "the real clock ignores speed";
    }
}

TEST_F(TimeManagerTest, GameClockFollowsItsModeAndStopsWhilePaused)
{
    frame(20);
    EXPECT_DOUBLE_EQ(clocks.game().delta, 0.02);
    clocks.game().mode = GameTime::FollowFixed;
    frame(20);
    EXPECT_DOUBLE_EQ(clocks.game().delta, 1.0 / 40);
    // With a mode that is neither FollowWorld nor FollowFixed the game clock gets a step of 0.
    clocks.game().mode = 7;
    frame(20);
    EXPECT_EQ(clocks.game().delta, 0.0);

    clocks.game().mode = GameTime::FollowWorld;
    clocks.game().paused = 1;
    const double pausedAt = clocks.game().time;
    frame(20);
    FrameTimeStep step;
    step.capture(clocks);
    EXPECT_EQ(step.game.step, 0.0);
    EXPECT_EQ(step.game.time, pausedAt);
    EXPECT_DOUBLE_EQ(step.world.step, 0.02);
    EXPECT_DOUBLE_EQ(step.real.step, 0.02);
    // now() of a paused game clock gives 0, not the time at which it was paused.
    EXPECT_EQ(clocks.game().now(1.0), 0.0);
}

TEST_F(TimeManagerTest, ALoadingFrameMovesOnlyTheWorldAndRealClocks)
{
    frame(20);
    // If the exponent were applied in the loading frame, the 30 ms would count as 0.015 s.
    clocks.speedExponent = -1;
    const double game = clocks.game().time;
    const double fixed = clocks.fixed().time;
    const double world = clocks.world().time;
    counter.value += 30;
    clocks.advanceWorldClocks();
    EXPECT_EQ(clocks.game().time, game);
    EXPECT_EQ(clocks.fixed().time, fixed);
    EXPECT_DOUBLE_EQ(clocks.world().time, world + 0.03); // at speed 1, whatever the exponent
    EXPECT_DOUBLE_EQ(clocks.real().delta, 0.03);
}

TEST_F(TimeManagerTest, CycleWrapsAt300Seconds)
{
    for (int i = 0; i < 301; ++i)
        frame(1000);
    // The time runs on to 301 while the cycle starts over at 300 and stands at 1.
    EXPECT_DOUBLE_EQ(clocks.world().time, 301.0);
    EXPECT_DOUBLE_EQ(clocks.world().cycle, 1.0);
}

TEST_F(TimeManagerTest, ResetRestartsMeasuringEvenAfterNow)
{
    frame(100);
    clocks.resetWorldClock();
    EXPECT_EQ(clocks.world().delta, 0.0);
    counter.value += 1500; // a long load
    // now() must not take the new starting count. If it did, the update 200 ms later would measure
    // 0.2 instead of 0.
    EXPECT_EQ(clocks.world().now(1.0), 0.0);
    counter.value += 200;
    clocks.update();
    EXPECT_EQ(clocks.world().delta, 0.0);
    frame(10);
    EXPECT_DOUBLE_EQ(clocks.world().delta, 0.01);
    EXPECT_DOUBLE_EQ(clocks.world().now(2.0), clocks.world().time);
    counter.value += 5;
    // The argument is a speed factor for the time since the last step: 5 ms at factor 2 add 0.01
    // s.
    EXPECT_DOUBLE_EQ(clocks.world().now(2.0), clocks.world().time + 0.01);
}

// Copies the bytes because fields lie at unaligned offsets such as 29 and 33. The offset is not
// checked, so the whole value must lie within the stream.
template <typename T>
T fieldAt(const MemoryStream& s, int32_t offset)
{
    T v;
    std::memcpy(&v, s.data() + offset, sizeof v);
    return v;
}

TEST_F(TimeManagerTest, SavedFormKeepsItsOffsetsAndRoundTrips)
{
    frame(500);
    clocks.game().paused = 1;
    clocks.game().mode = GameTime::FollowFixed;
    clocks.world().paused = 1;
    MemoryStream saved;
    // The game and fixed clocks take 33 bytes each and the world clock 29, so they start at 0, 33
    // and 66.
    ASSERT_EQ(clocks.writeState(saved), 95);
    ASSERT_EQ(saved.size(), 95);
    EXPECT_EQ(fieldAt<double>(saved, 0), 0.5);   // game time
    EXPECT_EQ(fieldAt<double>(saved, 16), 0.5);  // game delta
    EXPECT_EQ(saved.data()[24], 1);              // game paused
    EXPECT_EQ(fieldAt<int32_t>(saved, 29), 1);   // game mode
    EXPECT_EQ(fieldAt<double>(saved, 33), 0.05); // fixed time, two steps of 1/40
    EXPECT_EQ(fieldAt<int32_t>(saved, 62), 40);  // fixed divisor
    EXPECT_EQ(fieldAt<double>(saved, 66), 0.5);  // world time
    EXPECT_EQ(saved.data()[90], 1);              // world paused
    EXPECT_EQ(fieldAt<int32_t>(saved, 91), 0);   // world step count

    TimeManager loaded;
    FakeCounter other;
    other.attach(loaded.world());
    saved.setPosition(0);
    ASSERT_EQ(loaded.readState(saved), 95);
    EXPECT_EQ(loaded.game().time, 0.5);
    EXPECT_EQ(loaded.game().paused, 1);
    EXPECT_EQ(loaded.game().mode, GameTime::FollowFixed);
    EXPECT_EQ(loaded.fixed().time, 0.05);
    EXPECT_EQ(loaded.fixed().mode, 40);
    // The pause of the game clock is restored, but that of the world clock is dropped on loading.
    EXPECT_EQ(loaded.world().paused, 0);
    for (const Time* clock : {static_cast<const Time*>(&loaded.game()), static_cast<const Time*>(&loaded.fixed()),
             static_cast<const Time*>(&loaded.world())}) {
        EXPECT_EQ(clock->delta, 0.0);
        EXPECT_EQ(clock->frequency, 0);
    }
    loaded.game().paused = 0;
    loaded.game().mode = GameTime::FollowWorld;
    loaded.update();
    EXPECT_EQ(loaded.world().delta, 0.0) << "loading time is not counted";
    other.value += 30;
    loaded.update();
    // The saved 0.5 plus the 30 ms after the first update, which only took a starting count.
    EXPECT_DOUBLE_EQ(loaded.game().time, 0.53);
}

TEST_F(TimeManagerTest, ShortSavedFormFailsAndKeepsTheClocks)
{
    MemoryStream saved;
    clocks.writeState(saved);
    // One byte short. The game time comes first in the form, so a reader that stored fields as it
    // went would already have overwritten the 7.0.
    MemoryStream shortForm(saved.data(), 94);
    TimeManager loaded;
    loaded.game().time = 7.0;
    EXPECT_LT(loaded.readState(shortForm), 0);
    EXPECT_EQ(loaded.game().time, 7.0);
}

TEST_F(TimeManagerTest, SavedFixedDivisorMustBePositive)
{
    // The fixed step is one second over the divisor: 0 gives no valid step, and -40 would run the
    // clock backwards.
    for (const int32_t divisor : {0, -40}) {
        MemoryStream saved;
        clocks.writeState(saved);
        saved.writeAt(62, &divisor, 4); // the fixed clock's mode
        saved.setPosition(0);
        TimeManager loaded;
        loaded.fixed().time = 7.0;
        EXPECT_LT(loaded.readState(saved), 0) << divisor;
        EXPECT_EQ(loaded.fixed().time, 7.0);
        EXPECT_EQ(loaded.fixed().mode, FixedTime::kDivisor);
    }
}

TEST_F(TimeManagerTest, HugeSavedCycleWrapsWithoutLooping)
{
    MemoryStream saved;
    clocks.writeState(saved);
    // Taking 300 from a value this large does not change it in a double, so wrapping by repeated
    // subtraction would never end. The cycles lie 8 bytes into their clocks, at 0 + 8 and 66 + 8.
    const double hugeNegative = -1e300;
    std::memcpy(saved.data() + 8, &hugeNegative, 8); // game cycle
    const double huge = 1e300;
    std::memcpy(saved.data() + 74, &huge, 8); // world cycle
    saved.setPosition(0);
    ASSERT_EQ(clocks.readState(saved), 95);
    frame(10);
    for (const double cycle : {clocks.game().cycle, clocks.world().cycle}) {
        EXPECT_GE(cycle, 0.0);
        EXPECT_LE(cycle, 300.0);
    }
}

TEST(LocalDateTime, FormatsAndCutsToTheBuffer)
{
    char full[32];
    formatLocalDateTime(sizeof full, full);
    // Ten characters of date, a blank and eight of time. A buffer of 11 holds just the date and
    // the terminating zero.
    ASSERT_EQ(std::strlen(full), 19u);
    EXPECT_EQ(full[4], '-');
    EXPECT_EQ(full[10], ' ');
    EXPECT_EQ(full[13], '-');
    char date[11];
    formatLocalDateTime(sizeof date, date);
    EXPECT_EQ(std::strlen(date), 10u);
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Whatever the counter does, a fixed step moves every world clock by the step; the game
// clock follows at the speed factor, the real clock at 1.
TEST_F(TimeManagerTest, AFixedStepIgnoresTheCounter)
{
    clocks.setFixedStep(0.25);
    clocks.speedExponent = 1;
    // Measured steps would fail here: 5000 ms would be dropped as too long, and the frame of 0 ms
    // would add nothing. Two steps of 0.25 give 0.5 on the real clock and, at factor 2, 1.0 on the
    // others.
    frame(5000);
    frame(0);
    EXPECT_DOUBLE_EQ(clocks.real().time, 0.5);
    EXPECT_DOUBLE_EQ(clocks.world().time, 1.0);
    EXPECT_DOUBLE_EQ(clocks.game().time, 1.0);
    EXPECT_DOUBLE_EQ(clocks.real().now(1.0), 0.5);
    clocks.setFixedStep(0.0);
    frame(100); // measuring starts again
    frame(100);
    // Of the two frames only the second counts, 0.5 + 0.1, since the first takes a new starting
    // count.
    EXPECT_DOUBLE_EQ(clocks.real().time, 0.6);
}

} // namespace
} // namespace qm
