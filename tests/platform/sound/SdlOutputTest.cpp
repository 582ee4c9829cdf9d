#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sound/Device.h"
#include "platform/sound/Output.h"

namespace qm::sound::test {
namespace {

// A one-second ring of 16-bit mono, playing looping; null when that fails.
std::unique_ptr<Buffer> loopingSecond(Device& device)
{
    BufferDesc desc;
    desc.flags = 0x10080 | bufcaps::LocSoftware;
    desc.bufferBytes = 44100 * 2;
    desc.format = pcmFormat(1, 44100, 16);
    std::unique_ptr<Buffer> buffer;
    if (device.createBuffer(desc, buffer) != Result::Ok || !buffer || buffer->play(play::Looping) != Result::Ok)
        return nullptr;
    return buffer;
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

    std::unique_ptr<Buffer> buffer = loopingSecond(*device);
    ASSERT_NE(buffer, nullptr);
    std::uint32_t playCursor = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60); // only against a hang
    while (playCursor == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(buffer->getCurrentPosition(&playCursor, nullptr), Result::Ok);
    }
    EXPECT_GT(playCursor, 0u);
    // Nothing hooks this backend's calls: they answer as the memory output's do.
    EXPECT_EQ(buffer->setPan(0), Result::ControlUnavail);
    LockedRegion region;
    ASSERT_EQ(buffer->lock(0, 64, region, 0), Result::Ok);
    EXPECT_EQ(region.size1, 64u);
    EXPECT_EQ(buffer->unlock(region), Result::Ok);
    device.reset();
    // The buffer outlives the device; nothing mixes it any more.
    EXPECT_EQ(buffer->stop(), Result::Ok);
}

// On the program's frame clock the play cursor moves by the frames advanced, not with the
// audio thread's real time.
TEST(SdlOutputTest, OnTheFrameClockBuffersPlayAsTheFramesAdvance)
{
    std::unique_ptr<Output> output = createOutput("sdl");
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->followFrameClock());
    EXPECT_TRUE(output->framed());
    Output* frames = output.get();
    std::unique_ptr<Device> device;
    ASSERT_EQ(createDevice(std::move(output), device), Result::Ok);

    std::unique_ptr<Buffer> buffer = loopingSecond(*device);
    ASSERT_NE(buffer, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::uint32_t playCursor = 1;
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, nullptr), Result::Ok);
    EXPECT_EQ(playCursor, 0u);
    // A tenth of a second, then eight seconds in frames of a second (the queue stays bounded).
    frames->advance(0.1);
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, nullptr), Result::Ok);
    EXPECT_EQ(playCursor, 4410u * 2);
    for (int i = 0; i < 8; ++i)
        frames->advance(1.0);
    ASSERT_EQ(buffer->getCurrentPosition(&playCursor, nullptr), Result::Ok);
    EXPECT_EQ(playCursor, 4410u * 2);
    device.reset();
    EXPECT_EQ(buffer->stop(), Result::Ok);
}

} // namespace
} // namespace qm::sound::test
