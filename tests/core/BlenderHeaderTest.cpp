/*
 * Checks a fade envelope that turns elapsed time into a level between low and high. A caller
 * starts it, sets a fade-in and later a fade-out, then calls update with time steps and reads
 * value. The fade-in start is measured on the envelope's own clock, while a fade-out on a running
 * envelope counts from the present moment. Once the fade-out is over the envelope goes inactive
 * and keeps its last value. The final test pins the 81-byte stream form.
 */
#include "support/LogCapture.h"

#include "core/fade/BlenderHeader.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qm {
namespace {

// Advances in steps and records the value after each.
std::vector<float> run(BlenderHeader& header, int steps, double step)
{
    std::vector<float> values;
    for (int i = 0; i < steps; ++i) {
        header.update(step);
        values.push_back(header.value);
    }
    return values;
}

TEST(BlenderHeader, LinearFadeIn)
{
    BlenderHeader header;
    header.low = 0;
    header.high = 1;
    header.restart();
    // The arguments are start and length in seconds. At 1.5 s the progress is (1.5 - 1) / 2 =
    // 0.25; before the start the level stays low, and from 3 s on it stays high.
    ASSERT_TRUE(header.beginFadeIn(1, 2));
    // elapsed 0.5, 1.0, ... 3.5
    const std::vector<float> expected{0, 0, 0.25f, 0.5f, 0.75f, 1, 1};
    EXPECT_EQ(run(header, 7, 0.5), expected);
    EXPECT_TRUE(header.enabled());
}

TEST(BlenderHeader, CurveCoefficientShapesTheFade)
{
    struct Case { float coefficient; double progress; float expected; };
    // The expected values follow a curve mirrored about the middle: the distance from it, |2p -
    // 1|, is raised to 1 / coefficient. At p = 0.25 that distance is 0.5, so coefficient 2 gives
    // (1 - 0.707) / 2 = 0.146 and coefficient 0.5 gives (1 - 0.25) / 2 = 0.375.
    const Case cases[] = {
        {1, 0.5, 0.5f},
        {2, 0.25, float((1 - std::sqrt(0.5)) / 2)},
        {2, 0.75, float((1 + std::sqrt(0.5)) / 2)},
        {0.5f, 0.25, 0.375f},
        {0.5f, 0.5, 0.5f},
    };
    for (const Case& c : cases) {
        BlenderFade fade;
        // Fades from 2 to 4 in 2 s, so progress is doubled to get a time and the expected share is
        // scaled by 2 and raised by 2.
        ASSERT_TRUE(fade.set(c.coefficient, 2, 4, 2));
        EXPECT_NEAR(fade.levelAt(c.progress * 2), 2 + 2 * c.expected, 1e-6f) << c.coefficient << " at " << c.progress;
    }
}

TEST(BlenderHeader, InstantFadeInJumpsAtTheStart)
{
    BlenderHeader header;
    header.high = 0.8f;
    header.restart();
    ASSERT_TRUE(header.beginFadeIn(1, 0));
    // Zero length must not divide by zero: the level is 0 at 0.5 s and jumps to 0.8 at the start
    // time of 1 s.
    EXPECT_EQ(run(header, 3, 0.5), (std::vector<float>{0, 0.8f, 0.8f}));
}

TEST(BlenderHeader, FinishOnAnActiveEnvelopeCountsFromNow)
{
    BlenderHeader header;
    header.restart();
    ASSERT_TRUE(header.beginFadeIn(0, 1));
    run(header, 10, 0.5); // 5 s, at the high level
    ASSERT_EQ(header.value, 1.0f);
    // The clock stands at 5 s, so a delay of 1 puts the end at 6. The level is halfway down at 6.5
    // and reaches 0 at 7, where the envelope switches itself off.
    ASSERT_TRUE(header.beginFadeOut(1, 1));
    EXPECT_EQ(header.end, 6.0);
    // elapsed 5.5, 6.0, 6.5, 7.0, 7.5
    EXPECT_EQ(run(header, 5, 0.5), (std::vector<float>{1, 1, 0.5f, 0, 0}));
    EXPECT_FALSE(header.active);
}

TEST(BlenderHeader, FadeOutDeactivatesOnceItsLengthHasPassed)
{
    BlenderHeader header;
    header.low = 0.25f;
    header.restart();
    ASSERT_TRUE(header.beginFadeIn(0, 0));
    header.update(1);
    ASSERT_TRUE(header.beginFadeOut(0, 2)); // end at 1 s
    // At 1.7 s the fade-out is 0.7 / 2 = 0.35 through, so the level has dropped by 0.35 of the
    // 0.75 between high and low. The next update reaches 3.2 s, past the end at 3.
    header.update(0.7);
    EXPECT_TRUE(header.active);
    EXPECT_NEAR(header.value, 1 - 0.75f * 0.35f, 1e-6f);
    header.update(1.5);
    EXPECT_FALSE(header.active);
    EXPECT_FLOAT_EQ(header.value, 0.25f);
    header.update(1);
    EXPECT_FLOAT_EQ(header.value, 0.25f); // inactive: keeps its last value
}

TEST(BlenderHeader, RefusalsAreLogged)
{
    test::LogCapture log;
    BlenderHeader header;
    EXPECT_FALSE(header.beginFadeIn(-1, 1));
    EXPECT_EQ(header.start, -1.0); // stored even when refused
    EXPECT_FALSE(header.beginFadeIn(1, -1));
    EXPECT_FALSE(header.beginFadeOut(-1, 1));
    EXPECT_FALSE(header.beginFadeOut(1, -1));
    header.coefficient = 25;
    // 25 lies above the supported range, so the call reports false and logs, yet the fade is still
    // set up with exponent 1 and rate 1 / 2.
    EXPECT_FALSE(header.beginFadeIn(0, 2));
    EXPECT_EQ(header.fadeIn.exponent, 1.0f);
    EXPECT_DOUBLE_EQ(header.fadeIn.rate, 0.5);
    // The list is compared whole and in call order, so each refusal must log exactly once.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "BlenderHeader: start must be more than 0",
                               "BlenderHeader: start blend must be positive or zero",
                               "BlenderHeader: end must be more than 0",
                               "BlenderHeader: end blend must be positive or zero",
                               "Try to set invalid BlenderFade function coefficient support only "
                               "[0..0.2..1..20]. Down to 1.",
                           }));
}

TEST(BlenderHeader, ZeroCoefficientIsTakenAsOne)
{
    BlenderHeader header;
    header.coefficient = 0;
    ASSERT_TRUE(header.beginFadeIn(0, 1));
    EXPECT_EQ(header.coefficient, 1.0f);
    EXPECT_EQ(header.fadeIn.exponent, 1.0f);
}

TEST(BlenderHeader, RunStopAndRestart)
{
    BlenderHeader header;
    // Starting succeeds on an idle envelope and is refused on a running one.
    EXPECT_TRUE(header.run());
    header.value = 0.5f;
    EXPECT_FALSE(header.run());
    // Restarting a running envelope makes its current value the new low, so the next fade-in
    // continues from 0.5 without a jump.
    header.restart();
    EXPECT_EQ(header.low, 0.5f);
    header.stop();
    EXPECT_FALSE(header.active);
    EXPECT_FALSE(header.enabled());
}

template <typename T>
T at(const uint8_t* bytes, size_t offset)
{
    // Copied bytewise because the fields are packed: a double at offset 45 is misaligned, and
    // reading it through a cast pointer would be undefined.
    T v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

TEST(BlenderHeader, StreamFormIs81BytesAtFixedOffsets)
{
    BlenderHeader header;
    header.coefficient = 2;
    header.low = 0.125f;
    header.high = 0.75f;
    header.restart();
    ASSERT_TRUE(header.beginFadeIn(1.5, 4));
    // One second into a 4 s fade gives progress 0.25, which is about 0.146 on the curve for
    // coefficient 2, so the value written is near 0.125 + 0.625 * 0.146 = 0.216.
    header.update(2.5);
    MemoryStream stream;
    ASSERT_EQ(header.write(stream), 81);
    ASSERT_EQ(stream.size(), 81);
    const uint8_t* b = stream.data();
    // The fade stores derived numbers, not the arguments: rate 1 / 4 and exponent 1 / 2.
    EXPECT_EQ(at<double>(b, 0), 0.25);
    EXPECT_EQ(at<float>(b, 8), 0.5f);
    EXPECT_EQ(at<float>(b, 16), 0.75f);
    EXPECT_EQ(at<float>(b, 40), header.value);
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(at<double>(b, 45), 1.5);
    // No fade-out has been set, and -1 is what the end holds then.
    EXPECT_EQ(at<double>(b, 53), -1.0);
    EXPECT_EQ(at<double>(b, 61), 2.5);
    EXPECT_EQ(at<float>(b, 69), 0.125f);
    EXPECT_EQ(at<float>(b, 73), 0.75f);
    EXPECT_EQ(at<float>(b, 77), 2.0f);

    stream.setPosition(0);
    BlenderHeader copy;
    ASSERT_EQ(copy.read(stream), 81);
    // Writing the copy again and comparing bytes covers all stored fields, including those not
    // checked by offset above.
    MemoryStream again;
    copy.write(again);
    EXPECT_EQ(0, std::memcmp(again.data(), b, 81));

    // One byte short cuts into the last field, and the read must report failure rather than accept
    // the rest.
    MemoryStream cut(b, 80);
    EXPECT_LT(BlenderHeader{}.read(cut), 0);
}

} // namespace
} // namespace qm
