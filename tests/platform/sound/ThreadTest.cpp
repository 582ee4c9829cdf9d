/*
 * Runs a thread that keeps refilling a looping buffer while the test thread mixes it and changes
 * its volume. Every mixed sample must be either silence or the value written, so a half-made
 * update would show as some other number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "SoundFixture.h"

namespace qm::sound::test {
namespace {

using ThreadTest = SoundFixture;

// Fills 10 ms from the write cursor with `value`, as the streaming thread refills its ring.
void refill(Buffer& buffer, std::int16_t value)
{
    LockedRegion region;
    // 882 bytes are 441 mono 16-bit frames; the region may come in two parts where the ring wraps.
    ASSERT_EQ(buffer.lock(0, 882, region, lockflags::FromWriteCursor), Result::Ok);
    std::fill_n(static_cast<std::int16_t*>(region.part1), region.size1 / 2, value);
    if (region.part2 != nullptr) {
        std::fill_n(static_cast<std::int16_t*>(region.part2), region.size2 / 2, value);
    }
    ASSERT_EQ(buffer.unlock(region), Result::Ok);
}

TEST_F(ThreadTest, AStreamingThreadFillsWhileTheMixerReads)
{
    auto ring = monoBuffer(VoiceFlags, Rate);
    ASSERT_EQ(ring->play(play::Looping), Result::Ok);
    std::atomic<bool> done = false;
    std::thread streaming([&] {
        for (int i = 0; i < 400 && !done; ++i) {
            refill(*ring, 1000);
        }
    });
    for (int i = 0; i < 200; ++i) {
        output->stepMilliseconds(5);
        // Switches between full volume and silence, so 0 and 1000 are the only values a correct
        // mix can hold.
        ASSERT_EQ(ring->setVolume(i % 2 == 0 ? 0 : VolumeMin), Result::Ok);
    }
    done = true;
    streaming.join();
    for (std::int16_t sample : output->samples()) {
        ASSERT_TRUE(sample == 0 || sample == 1000) << sample;
    }
}

} // namespace
} // namespace qm::sound::test
