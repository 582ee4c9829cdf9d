/*
 * Checks the arithmetic of the mixer by playing known samples and comparing the 16-bit stereo
 * output exactly. Gain, pan, summing, resampling and format conversion are tested one at a time,
 * so a wrong number points to a single stage. The output interleaves left and right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SoundFixture.h"

namespace qm::sound::test {
namespace {

using MixTest = SoundFixture;

TEST_F(MixTest, VolumeIsInHundredthsOfADecibel)
{
    struct Case {
        std::int32_t volume;
        std::int16_t expected;
    };
    // The gain is 10^(volume / 2000): -600 gives 0.5012 and so 5012, and -2000 gives a tenth.
    const Case cases[] = {{0, 10000}, {-600, 5012}, {-2000, 1000}, {-6000, 10}, {VolumeMin, 0}};
    auto buffer = monoBuffer(VoiceFlags, 4);
    write(*buffer, 0, std::vector<std::int16_t>(4, 10000));
    // Five one-frame mixes run over four equal frames, so the buffer must loop.
    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    for (const Case& c : cases) {
        ASSERT_EQ(buffer->setVolume(c.volume), Result::Ok);
        EXPECT_EQ(left(mix(1))[0], c.expected) << c.volume;
    }
}

TEST_F(MixTest, PanLowersTheOtherSide)
{
    auto buffer = monoBuffer(bufcaps::CtrlPan, 4);
    write(*buffer, 0, std::vector<std::int16_t>(4, 10000));
    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    ASSERT_EQ(buffer->setPan(-2000), Result::Ok);
    // A negative pan leaves the left at full level and cuts the right by 20 dB, to 1000.
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{10000, 1000}));
    ASSERT_EQ(buffer->setPan(PanRight), Result::Ok);
    EXPECT_EQ(mix(1), (std::vector<std::int16_t>{0, 10000}));
}

TEST_F(MixTest, VoicesAddUpAndClip)
{
    auto a = monoBuffer(VoiceFlags, 4);
    auto b = monoBuffer(VoiceFlags, 4);
    write(*a, 0, {20000, 1000, -20000, 0});
    write(*b, 0, {20000, 2000, -20000, 0});
    ASSERT_EQ(a->play(0), Result::Ok);
    ASSERT_EQ(b->play(0), Result::Ok);
    // The sum 40000 is held at 32767 instead of wrapping to a negative sample.
    EXPECT_EQ(left(mix(4)), (std::vector<std::int16_t>{32767, 3000, -32768, 0}));
}

TEST_F(MixTest, FrequencyResamplesWithInterpolation)
{
    auto buffer = monoBuffer(bufcaps::CtrlFrequency, 4);
    write(*buffer, 0, {0, 100, 200, 300});
    ASSERT_EQ(buffer->setFrequency(Rate / 2), Result::Ok);
    ASSERT_EQ(buffer->play(0), Result::Ok);
    // At half rate each output frame advances half a source frame, so odd ones average two
    // neighbours. The last, at 3.5, has no successor and repeats 300.
    EXPECT_EQ(left(mix(8)), (std::vector<std::int16_t>{0, 50, 100, 150, 200, 250, 300, 300}));
    std::uint32_t status = 1;
    ASSERT_EQ(buffer->getStatus(status), Result::Ok);
    EXPECT_EQ(status, 0u);
}

TEST_F(MixTest, StereoAndEightBitDataAreConverted)
{
    BufferDesc desc;
    desc.flags = VoiceFlags;
    desc.bufferBytes = 4;
    desc.format = pcmFormat(2, Rate, 8);
    std::unique_ptr<Buffer> buffer;
    ASSERT_EQ(device->createBuffer(desc, buffer), Result::Ok);
    LockedRegion region;
    ASSERT_EQ(buffer->lock(0, 4, region, 0), Result::Ok);
    const std::uint8_t bytes[] = {0x80, 0xFF, 0x00, 0x90};
    std::memcpy(region.part1, bytes, 4);
    ASSERT_EQ(buffer->unlock(region), Result::Ok);
    ASSERT_EQ(buffer->play(0), Result::Ok);
    // Eight-bit samples are unsigned around 0x80, so each becomes (byte - 128) * 256; 0x90 gives
    // 4096.
    EXPECT_EQ(mix(2), (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 16 * 256}));
}

} // namespace
} // namespace qm::sound::test
