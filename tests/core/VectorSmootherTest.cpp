/*
 * Checks a chain of smoothing stages in which each stage follows the one before it and the last
 * gives the value. Times are passed in by hand, so the expected positions can be computed from the
 * exponential formula. Further cases cover the saved form, with and without its stage times, and
 * the message logged when a smoother is destroyed with its stages.
 */
#include "support/LogCapture.h"
#include "MathTestUtil.h"

#include "core/smooth/VectorSmoother.h"
#include "core/stream/MemoryStream.h"

#include <cmath>

namespace qm {
namespace {

using test::expectNear;

// Starts at the origin at time 10, which is why the tests count from there. It releases the stages
// before the smoother is destroyed, as otherwise a message is logged.
struct Smoother {
    Smoother(int n, float timeConstant)
    {
        smoother.setStageTimes(n, timeConstant, 0);
        smoother.reset({0, 0, 0}, 10);
    }
    ~Smoother() { smoother.release(); }
    VectorSmoother smoother;
};

TEST(VectorSmoother, StageMovesByTheExponentialFactor)
{
    Smoother s(2, 0.5f);
    s.smoother.setTarget({10, 0, -10}, 10.5);
    s.smoother.update(10.5);
    // The factor is 1 - exp(-step / time constant), here with 0.5 / 0.5 = 1, or about 0.632. The
    // stage's time moves by the same factor, to about 10.316 instead of 10.5.
    const float d = float(1 - std::exp(-1.0));
    expectNear(s.smoother.value, {10 * d, 0, -10 * d});
    EXPECT_NEAR(s.smoother.stages[1].time, 10 + 0.5 * d, 1e-6);
}

TEST(VectorSmoother, ChainEasesInBehindTheTarget)
{
    Smoother s(3, 0.2f);
    s.smoother.setTarget({1, 0, 0}, 10);
    float previous = 0;
    for (int frame = 1; frame <= 5; ++frame) {
        s.smoother.setTarget({1, 0, 0}, 10 + frame * 0.1);
        s.smoother.update(10 + frame * 0.1);
        EXPECT_GT(s.smoother.value.x, previous);
        EXPECT_LT(s.smoother.stages[2].value.x, s.smoother.stages[1].value.x);
        previous = s.smoother.value.x;
    }
}

TEST(VectorSmoother, ZeroTimeConstantReachesTheTargetAtOnce)
{
    Smoother s(2, 0.0f);
    s.smoother.setTarget({3, 4, 5}, 10);
    s.smoother.update(10);
    EXPECT_EQ(s.smoother.value, (Vector3{3, 4, 5}));
}

TEST(VectorSmoother, StreamFormRoundTripsAndRestartsTheClock)
{
    Smoother s(3, 0.25f);
    s.smoother.time = 7.5;
    s.smoother.setTarget({1, 2, 3}, 11);
    s.smoother.update(11.5);
    MemoryStream stream;
    // A header of 24 bytes (time 8, value 12, stage count 4) and 24 bytes for each stage.
    ASSERT_EQ(s.smoother.write(stream), 24 + 3 * 24);
    ASSERT_EQ(stream.size(), 96);

    stream.setPosition(0);
    VectorSmoother copy;
    ASSERT_EQ(copy.read(stream), 96);
    EXPECT_EQ(copy.time, 7.5);
    EXPECT_EQ(copy.value, s.smoother.value);
    ASSERT_EQ(copy.stages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.stages[i].value, s.smoother.stages[i].value);
        EXPECT_EQ(copy.stages[i].time, 0.0);
    }
    // After a plain read the stage times are 0. The first update sets them to its own time instead
    // of smoothing over 40 seconds.
    copy.update(40);
    EXPECT_EQ(copy.stages[1].time, 40.0);
    EXPECT_EQ(copy.stages[2].time, 40.0);

    // The header claims two stages but only three bytes follow. The read must fail and also drop
    // the three stages that copy already had.
    const uint8_t claimsMore[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3};
    MemoryStream bad(claimsMore, sizeof claimsMore);
    EXPECT_LT(copy.read(bad), 0);
    EXPECT_TRUE(copy.stages.empty());
    copy.release();
}

TEST(VectorSmoother, AReadThatKeepsTheClockKeepsTheStageTimes)
{
    Smoother s(2, 0.25f);
    s.smoother.setTarget({1, 2, 3}, 11);
    s.smoother.update(11.5);
    MemoryStream stream;
    ASSERT_GT(s.smoother.write(stream), 0);
    stream.setPosition(0);
    VectorSmoother copy;
    ASSERT_EQ(copy.read(stream, true), 72);
    ASSERT_EQ(copy.stages.size(), 2u);
    // Stage 0 holds the target, so its time is the 11 given to setTarget, not the 11.5 of the
    // update.
    EXPECT_EQ(copy.stages[0].time, 11.0);
    EXPECT_EQ(copy.stages[1].time, s.smoother.stages[1].time);
    // Both go on alike from the kept times.
    s.smoother.update(12);
    copy.update(12);
    EXPECT_EQ(copy.value, s.smoother.value);
    copy.release();
}

TEST(VectorSmoother, DestroyingWithStagesIsLogged)
{
    test::LogCapture log;
    {
        VectorSmoother smoother;
        // Left unreleased on purpose; the block ends the smoother's life while the log is still
        // capturing.
        smoother.setStageTimes(1, 1, 0);
    }
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Release vector smoother before destructor call"});
}

} // namespace
} // namespace qm
