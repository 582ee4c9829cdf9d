#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "SoundFixture.h"

namespace qm::sound::test {
namespace {

using ThreadTest = SoundFixture;

// Fills 10 ms from the write cursor with `value`, as the streaming thread refills its ring.
void refill(Buffer& buffer, std::int16_t value)
{
    LockedRegion region;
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
        ASSERT_EQ(ring->setVolume(i % 2 == 0 ? 0 : VolumeMin), Result::Ok);
    }
    done = true;
    streaming.join();
    for (std::int16_t sample : output->samples()) {
        ASSERT_TRUE(sample == 0 || sample == 1000) << sample;
    }
}

// The real backend with no sound device to open falls back to SDL's silent driver, whose
// audio thread moves the play cursor in real time.
TEST(SdlOutputTest, WithoutADeviceTheAudioThreadStillPlaysTheBuffers)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<Device> device;
    ASSERT_EQ(createDevice("sdl", device), Result::Ok);
    DeviceCaps caps;
    ASSERT_EQ(device->getCaps(caps), Result::Ok);
    EXPECT_EQ(caps.maxSecondarySampleRate, FrequencyMax);

    BufferDesc desc;
    desc.flags = VoiceFlags;
    desc.bufferBytes = 44100 * 2;
    desc.format = pcmFormat(1, 44100, 16);
    std::unique_ptr<Buffer> buffer;
    ASSERT_EQ(device->createBuffer(desc, buffer), Result::Ok);
    ASSERT_EQ(buffer->play(play::Looping), Result::Ok);
    std::uint32_t playCursor = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (playCursor == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(buffer->getCurrentPosition(&playCursor, nullptr), Result::Ok);
    }
    EXPECT_GT(playCursor, 0u);
    device.reset();
    // The buffer outlives the device; nothing mixes it any more.
    EXPECT_EQ(buffer->stop(), Result::Ok);
}

} // namespace
} // namespace qm::sound::test
