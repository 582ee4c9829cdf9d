/*
 * Drives single sound buffers through locking, playback, cursor movement, control checks and loss,
 * comparing exact samples, byte offsets and result codes. A typical test creates a mono 16-bit
 * buffer, fills it, starts it and pulls frames with mix, which also moves the play cursor, so the
 * order of mix calls decides what later checks see. Offsets and cursors are in bytes while mix
 * counts frames, hence the factors of two. The buffers share the fixture's device and output,
 * through which tests step the clock or force failures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "SoundFixture.h"

namespace qm::sound::test {
namespace {

using BufferTest = SoundFixture;

// Counts up by one from first, so ramp(3, 10) gives 10, 11, 12. Distinct neighbouring samples make
// a skipped or repeated frame show up in the mix.
std::vector<std::int16_t> ramp(std::size_t count, std::int16_t first = 1)
{
    std::vector<std::int16_t> values(count);
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST_F(BufferTest, LockWrapsIntoTwoRegionsAndUnlockWritesBack)
{
    // Eight 16-bit frames take 16 bytes, so a lock of 8 bytes at offset 12 gets 4 bytes up to the
    // end and 4 more from the start.
    auto buffer = monoBuffer(VoiceFlags, 8);
    LockedRegion region;
    ASSERT_EQ(buffer->lock(12, 8, region, 0), Result::Ok);
    EXPECT_EQ(region.size1, 4u);
    EXPECT_EQ(region.size2, 4u);
    ASSERT_NE(region.part2, nullptr);
    // The tail lands in samples 6 and 7 and the head in samples 0 and 1, which is why the full
    // read below starts with 1, 2 and ends with 7, 8.
    const std::int16_t tail[] = {7, 8};
    const std::int16_t head[] = {1, 2};
    std::memcpy(region.part1, tail, 4);
    std::memcpy(region.part2, head, 4);
    ASSERT_EQ(buffer->unlock(region), Result::Ok);

    // EntireBuffer overrides the zero length, which is refused without the flag. Starting at 0,
    // the range does not wrap and the second part is null.
    ASSERT_EQ(buffer->lock(0, 0, region, lockflags::EntireBuffer), Result::Ok);
    EXPECT_EQ(region.size1, 16u);
    EXPECT_EQ(region.part2, nullptr);
    std::int16_t all[8];
    std::memcpy(all, region.part1, 16);
    EXPECT_EQ(std::vector<std::int16_t>(all, all + 8), (std::vector<std::int16_t>{1, 2, 0, 0, 0, 0, 7, 8}));
    ASSERT_EQ(buffer->unlock(region), Result::Ok);
}

TEST_F(BufferTest, LockAndUnlockRefuseWhatTheyDidNotHandOut)
{
    auto buffer = monoBuffer(VoiceFlags, 8);
    LockedRegion region;
    // An offset equal to the buffer's size is already out of range, a length may not exceed the 16
    // bytes, and an empty range is refused.
    EXPECT_EQ(buffer->lock(16, 2, region, 0), Result::InvalidParam);
    EXPECT_EQ(buffer->lock(0, 18, region, 0), Result::InvalidParam);
    EXPECT_EQ(buffer->lock(0, 0, region, 0), Result::InvalidParam);

    std::int16_t foreign[4] = {};
    EXPECT_EQ(buffer->unlock({foreign, 8, nullptr, 0}), Result::InvalidParam);
    ASSERT_EQ(buffer->lock(0, 8, region, 0), Result::Ok);
    // The pointer is right but the size exceeds what was locked. The refusal leaves the lock in
    // place, so the true region can still be unlocked once, and a second unlock then fails.
    LockedRegion larger = region;
    larger.size1 = 10;
    EXPECT_EQ(buffer->unlock(larger), Result::InvalidParam);
    EXPECT_EQ(buffer->unlock(region), Result::Ok);
    EXPECT_EQ(buffer->unlock(region), Result::InvalidParam);
}

TEST_F(BufferTest, TheMixerHearsALockedRegionOnlyOnceUnlocked)
{
    auto buffer = monoBuffer(VoiceFlags, 4);
    LockedRegion region;
    ASSERT_EQ(buffer->lock(0, 8, region, 0), Result::Ok);
    const std::int16_t values[] = {100, 200, 300, 400};
    std::memcpy(region.part1, values, 8);
    // Playing is allowed while the region is locked, but its new samples stay silent. Mixing 4
    // frames of a 4-frame loop brings the cursor back to 0, so the next mix starts at 100.
    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    EXPECT_EQ(left(mix(4)), (std::vector<std::int16_t>{0, 0, 0, 0}));
    ASSERT_EQ(buffer->unlock(region), Result::Ok);
    EXPECT_EQ(left(mix(4)), (std::vector<std::int16_t>{100, 200, 300, 400}));
}

TEST_F(BufferTest, OneShotPlaysToItsEndThenStopsAtZero)
{
    auto buffer = monoBuffer(VoiceFlags, 5);
    write(*buffer, 0, ramp(5));
    ASSERT_EQ(buffer->play(0), Result::Ok);
    // Three frames more than the buffer holds: the rest must be silence, and reaching the end must
    // stop the buffer and rewind it.
    const auto mixed = mix(8);
    EXPECT_EQ(left(mixed), (std::vector<std::int16_t>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(right(mixed), left(mixed));
    // Starts at a nonzero value so that the 0 checked below can only have come from the call;
    // playCursor does the same.
    std::uint32_t status = 1;
    ASSERT_EQ(buffer->getStatus(status), Result::Ok);
    EXPECT_EQ(status, 0u);
    std::uint32_t playCursor = 1;
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, nullptr), Result::Ok);
    EXPECT_EQ(playCursor, 0u);
}

TEST_F(BufferTest, LoopingWrapsAndStopKeepsTheCursor)
{
    auto buffer = monoBuffer(VoiceFlags, 3);
    write(*buffer, 0, ramp(3, 10));
    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    std::uint32_t status = 0;
    ASSERT_EQ(buffer->getStatus(status), Result::Ok);
    EXPECT_EQ(status, status::Playing | status::Looping);
    // Seven frames over a loop of three end one frame in, which is byte 2. After stop both cursors
    // rest there, and the next play goes on with 11 rather than 10.
    EXPECT_EQ(left(mix(7)), (std::vector<std::int16_t>{10, 11, 12, 10, 11, 12, 10}));
    ASSERT_EQ(buffer->stop(), Result::Ok);
    std::uint32_t playCursor = 0;
    std::uint32_t writeCursor = 0;
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, &writeCursor), Result::Ok);
    EXPECT_EQ(playCursor, 2u);
    EXPECT_EQ(writeCursor, 2u);
    EXPECT_EQ(left(mix(2)), (std::vector<std::int16_t>{0, 0}));
    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    EXPECT_EQ(left(mix(2)), (std::vector<std::int16_t>{11, 12}));
}

TEST_F(BufferTest, CursorsFollowTheClockWithTheWriteCursorAhead)
{
    // Rate frames make a one-second ring of Rate * 2 bytes, long enough that the 10 ms step does
    // not wrap.
    auto buffer = monoBuffer(VoiceFlags, Rate);
    // An odd offset is rounded down to the start of its 2-byte frame, so 201 becomes 200.
    ASSERT_EQ(buffer->setCurrentPosition(201), Result::Ok);
    std::uint32_t playCursor = 0;
    std::uint32_t writeCursor = 0;
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, &writeCursor), Result::Ok);
    EXPECT_EQ(playCursor, 200u);
    EXPECT_EQ(buffer->setCurrentPosition(Rate * 2), Result::InvalidParam);

    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    output->stepMilliseconds(10); // 441 frames
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, &writeCursor), Result::Ok);
    EXPECT_EQ(playCursor, 200u + 882u);
    // While playing, the write cursor leads by a hundredth of a second plus one frame: 442 frames,
    // or 884 bytes, at 44100 Hz.
    EXPECT_EQ(writeCursor, playCursor + (Rate / 100 + 1) * 2);
    EXPECT_EQ(output->framesMixed(), 441u);

    // Near the end the write cursor wraps to the start.
    ASSERT_EQ(buffer->setCurrentPosition((Rate - 10) * 2), Result::Ok);
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, &writeCursor), Result::Ok);
    // The play cursor is 10 frames before the end, so 10 of the 442 lead frames fit there and 432
    // wrap, giving byte 864.
    EXPECT_EQ(writeCursor, (Rate / 100 + 1 - 10) * 2);

    // The cursor never rests on a part frame at the end.
    BufferDesc desc;
    desc.flags = VoiceFlags;
    // Stereo 16-bit frames take 4 bytes, so 6 bytes hold one whole frame and half of another.
    // Offset 4 is inside the buffer but would start the half frame.
    desc.bufferBytes = 6;
    desc.format = pcmFormat(2, Rate, 16);
    std::unique_ptr<Buffer> odd;
    ASSERT_EQ(device->createBuffer(desc, odd), Result::Ok);
    EXPECT_EQ(odd->setCurrentPosition(4), Result::InvalidParam);
}

TEST_F(BufferTest, VolumePanAndFrequencyNeedTheirControlsAndRanges)
{
    auto effect = monoBuffer(EffectFlags, 4);
    std::int32_t value = 1;
    ASSERT_EQ(effect->getVolume(value), Result::Ok);
    EXPECT_EQ(value, 0);
    // These two values lie just outside the volume range: 0 is the loudest setting, so a buffer
    // can be attenuated but not amplified.
    EXPECT_EQ(effect->setVolume(-10001), Result::InvalidParam);
    EXPECT_EQ(effect->setVolume(1), Result::InvalidParam);
    EXPECT_EQ(effect->setVolume(VolumeMin), Result::Ok);
    EXPECT_EQ(effect->setPan(0), Result::ControlUnavail);
    EXPECT_EQ(effect->setFrequency(22050), Result::ControlUnavail);
    EXPECT_EQ(effect->setFormat(pcmFormat(1, Rate, 16)), Result::InvalidCall);

    auto panned = monoBuffer(bufcaps::CtrlPan | bufcaps::CtrlFrequency, 4);
    // The control flag is needed even for a value that would change nothing.
    EXPECT_EQ(panned->setVolume(0), Result::ControlUnavail);
    EXPECT_EQ(panned->setPan(PanRight + 1), Result::InvalidParam);
    EXPECT_EQ(panned->setPan(PanLeft), Result::Ok);
    EXPECT_EQ(panned->setFrequency(99), Result::InvalidParam);
    EXPECT_EQ(panned->setFrequency(FrequencyMax + 1), Result::InvalidParam);
    std::uint32_t frequency = 0;
    ASSERT_EQ(panned->getFrequency(frequency), Result::Ok);
    // The refused calls above left the rate at that of the buffer's format.
    EXPECT_EQ(frequency, Rate);
    ASSERT_EQ(panned->setFrequency(FrequencyOriginal), Result::Ok);
}

TEST_F(BufferTest, LostBuffersRefusePlayAndLockUntilRestored)
{
    auto buffer = monoBuffer(VoiceFlags, 4);
    write(*buffer, 0, ramp(4));
    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    output->loseBuffers();

    std::uint32_t status = 0;
    ASSERT_EQ(buffer->getStatus(status), Result::Ok);
    // Exact equality matters here: losing the memory also clears the playing and looping bits.
    EXPECT_EQ(status, status::BufferLost);
    EXPECT_EQ(buffer->play(0), Result::BufferLost);
    LockedRegion region;
    EXPECT_EQ(buffer->lock(0, 8, region, 0), Result::BufferLost);
    EXPECT_EQ(left(mix(2)), (std::vector<std::int16_t>{0, 0}));

    // Scripts a single failure, so the first restore reports the buffer as still lost and the
    // second succeeds.
    output->failNext("restore", Result::BufferLost);
    EXPECT_EQ(buffer->restore(), Result::BufferLost);
    ASSERT_EQ(buffer->restore(), Result::Ok);
    ASSERT_EQ(buffer->getStatus(status), Result::Ok);
    // Restoring does not resume playback; the caller has to play again.
    EXPECT_EQ(status, 0u);
    // Its memory came back empty.
    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    EXPECT_EQ(left(mix(4)), (std::vector<std::int16_t>{0, 0, 0, 0}));
}

} // namespace
} // namespace qm::sound::test
