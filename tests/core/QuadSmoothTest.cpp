/*
 * Exercises a rotation smoother built as a chain of stages, where the target enters the first
 * stage and the last one supplies the resulting rotation. An update moves later stages toward the
 * one before by an exponential factor, in time as well as in rotation. The tests also cover the
 * saved form, whose clock starts afresh after loading, and the rule that release() must come
 * before destruction.
 */
#include "support/LogCapture.h"
#include "MathTestUtil.h"

#include "core/smooth/QuadSmooth.h"
#include "core/stream/MemoryStream.h"

#include <cmath>
#include <cstring>

namespace qm {
namespace {

using test::expectNear;

Quaternion turnAboutY(float angle)
{
    return {0, std::sin(angle / 2), 0, std::cos(angle / 2)};
}

// Inverse of turnAboutY; it reads y and w alone, so it is meaningful just for turns about the Y
// axis.
float angleAboutY(const Quaternion& q)
{
    return 2 * std::atan2(q.y, q.w);
}

// A smoother with n stages that has settled on the identity at time 10.
struct Settled {
    explicit Settled(int n, float timeConstant)
    {
        smooth.setStageTimes(n, timeConstant, 0);
        smooth.reset(identityQuaternion(), 10);
    }
    // Needed because destroying a smoother that still has stages logs a message.
    ~Settled() { smooth.release(); }
    QuadSmooth smooth;
};

TEST(QuadSmooth, StageMovesByTheExponentialFactor)
{
    Settled s(2, 0.5f);
    s.smooth.setTarget(turnAboutY(1.0f), 10.5);
    s.smooth.update(10.5);
    // Half a second passes with a time constant of 0.5, so the factor is 1 - exp(-0.5 / 0.5),
    // about 0.632. The second stage covers that share of the 1 radian turn and of the half second,
    // putting its time near 10.316.
    const double d = 1 - std::exp(-1.0);
    EXPECT_NEAR(angleAboutY(s.smooth.rotation), d, 1e-5);
    EXPECT_NEAR(s.smooth.stages[1].time, 10 + 0.5 * d, 1e-9);
    EXPECT_EQ(s.smooth.rotation, s.smooth.stages[1].rotation);
}

TEST(QuadSmooth, OneStageChangesOnlyThroughTargetAndReset)
{
    // A single stage is both target and output, so there is nothing to ease: update leaves it
    // alone and a new target shows in full.
    Settled s(1, 0.5f);
    s.smooth.update(20);
    EXPECT_EQ(s.smooth.rotation, identityQuaternion());
    s.smooth.setTarget(turnAboutY(0.3f), 21);
    s.smooth.update(30);
    EXPECT_EQ(s.smooth.rotation, turnAboutY(0.3f));
    Matrix3 expected;
    quaternionToMatrix3(turnAboutY(0.3f), expected);
    EXPECT_EQ(s.smooth.matrix, expected);
}

TEST(QuadSmooth, ZeroTimeConstantReachesTheTargetAtOnce)
{
    Settled s(3, 0.0f);
    s.smooth.setTarget(turnAboutY(0.8f), 10); // same time as the stages: 0/0 unguarded
    s.smooth.update(10);
    EXPECT_NEAR(angleAboutY(s.smooth.rotation), 0.8f, 1e-5);
    EXPECT_FALSE(std::isnan(s.smooth.rotation.w));
}

TEST(QuadSmooth, InitStagesStartsFromIdentity)
{
    QuadSmooth smooth;
    const float constants[] = {0.1f, 0.2f};
    smooth.initStages(2, constants);
    EXPECT_EQ(smooth.rotation, identityQuaternion());
    ASSERT_EQ(smooth.stages.size(), 2u);
    EXPECT_EQ(smooth.stages[1].timeConstant, 0.2f);
    smooth.setStageTimes(4, 1, 0.5f);
    // Constants rise by the third argument per stage: 1 + 3 * 0.5 = 2.5 for index 3.
    EXPECT_EQ(smooth.stages[3].timeConstant, 2.5f);
    smooth.release();
}

TEST(QuadSmooth, StreamFormRoundTripsAndRestartsTheClock)
{
    Settled s(3, 0.25f);
    s.smooth.setTarget(turnAboutY(1.2f), 11);
    s.smooth.update(11.2);
    MemoryStream stream;
    // The fixed part takes 64 bytes, with the stage count in its last four, and three stages of 32
    // bytes bring the total to 160.
    ASSERT_EQ(s.smooth.write(stream), 160);
    ASSERT_EQ(stream.size(), 160);
    uint32_t count;
    std::memcpy(&count, stream.data() + 60, 4);
    EXPECT_EQ(count, 3u);
    for (int i = 0; i < 3; ++i) {
        uint32_t padding;
        std::memcpy(&padding, stream.data() + 64 + 32 * i + 20, 4);
        EXPECT_EQ(padding, 0u);
    }

    stream.setPosition(0);
    QuadSmooth copy;
    ASSERT_EQ(copy.read(stream), 160);
    ASSERT_EQ(copy.stages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Each stage goes on from its saved rotation; only the clock restarts, so a save made
        // while the smoother eases writes back the same rotations.
        EXPECT_EQ(copy.stages[i].rotation, s.smooth.stages[size_t(i)].rotation);
        EXPECT_EQ(copy.stages[i].timeConstant, 0.25f);
        EXPECT_EQ(copy.stages[i].time, -1.0);
    }
    // Confirms that the save happened mid-ease; had the stages settled on one rotation, the
    // comparisons above would prove little.
    EXPECT_NE(copy.stages[0].rotation, copy.stages[2].rotation);
    MemoryStream again;
    ASSERT_EQ(copy.write(again), 160);
    // Covers the first 24 bytes of each stage; the remaining eight are left out of the comparison.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(again.data() + 64 + 32 * i, stream.data() + 64 + 32 * i, 24), 0) << i;
    // A time of -1 marks a clock not yet started, so the first update stamps the stages with 50
    // and does not ease over the apparent gap.
    copy.update(50);
    for (const QuadStage& stage : copy.stages)
        EXPECT_EQ(stage.time, 50.0);
    EXPECT_EQ(copy.startTime, 50.0);
    copy.release();
}

TEST(QuadSmooth, StageCountIsBoundedByTheBytesLeft)
{
    Settled s(2, 0.25f);
    MemoryStream stream;
    s.smooth.write(stream);
    // At 32 bytes per stage this count needs 2^35 bytes, which would wrap to 0 in 32-bit
    // arithmetic and look as if it fitted.
    const uint32_t huge = 0x40000000u;
    std::memcpy(stream.data() + 60, &huge, 4);
    QuadSmooth copy;
    MemoryStream bad(stream.data(), stream.size());
    EXPECT_LT(copy.read(bad), 0);
    EXPECT_TRUE(copy.stages.empty());
    MemoryStream cut(stream.data(), stream.size() - 1);
    EXPECT_LT(copy.read(cut), 0);
    copy.release();
}

TEST(QuadSmooth, DestroyingWithStagesIsLogged)
{
    test::LogCapture log;
    {
        QuadSmooth smooth;
        smooth.setStageTimes(2, 1, 0);
    }
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Release quad smooth before destructor call"});
}

} // namespace
} // namespace qm
