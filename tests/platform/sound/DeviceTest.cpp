/*
 * Checks device creation, capabilities, cooperative levels, buffer descriptions and the primary
 * buffer, along with result names. Most tests talk to the device and steer the memory output
 * beneath it: failNext makes a named call fail, setCaps replaces the reported capabilities and the
 * transcript records calls with their outcomes. Scripted failures are used up by matching calls,
 * so they must be set right before the calls they are meant for.
 */
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "platform/sound/Output.h"

namespace qm::sound::test {
namespace {

using DeviceTest = SoundFixture;

// Creation either fills the pointer or leaves it null with an error code, both for an unknown
// backend name and for an output that fails to open.
TEST(DeviceCreationTest, BackendsArePickedByName)
{
    std::unique_ptr<Device> device;
    EXPECT_EQ(createDevice("memory", device), Result::Ok);
    EXPECT_NE(device, nullptr);
    std::unique_ptr<Device> none;
    EXPECT_EQ(createDevice("wasapi", none), Result::InvalidParam);
    EXPECT_EQ(none, nullptr);

    auto output = std::make_unique<MemoryOutput>();
    // The failure has to be scripted before the move, since createDevice takes ownership of the
    // output and opens it.
    output->failNext("open", Result::NoDriver);
    EXPECT_EQ(createDevice(std::move(output), none), Result::NoDriver);
    EXPECT_EQ(none, nullptr);
}

TEST_F(DeviceTest, CapsAreTheOutputsAndNeedTheRecordSize)
{
    DeviceCaps caps;
    ASSERT_EQ(device->getCaps(caps), Result::Ok);
    EXPECT_EQ(caps, softwareCaps());
    EXPECT_EQ(caps.size, 96u);
    EXPECT_EQ(caps.maxSecondarySampleRate, 200000u);
    EXPECT_EQ(caps.freeHwMixingAllBuffers, 0u);

    // Replacing the capabilities shows that getCaps asks the output on each of these calls instead
    // of returning what it reported first.
    DeviceCaps emulated;
    emulated.flags = devcaps::EmulDriver;
    output->setCaps(emulated);
    ASSERT_EQ(device->getCaps(caps), Result::Ok);
    EXPECT_EQ(caps.flags, devcaps::EmulDriver);

    // The caller states the record's size before the call; 20 does not match the expected 96 bytes
    // and is refused. A default-constructed record already passes.
    DeviceCaps wrong;
    wrong.size = 20;
    EXPECT_EQ(device->getCaps(wrong), Result::InvalidParam);
    output->failNext("device.getCaps", Result::Generic);
    EXPECT_EQ(device->getCaps(caps), Result::Generic);
}

TEST_F(DeviceTest, CooperativeLevelFailuresAreScriptedAndTranscribed)
{
    // A null window is refused, as are level values on either side of the accepted ones: 0 and 5.
    EXPECT_EQ(device->setCooperativeLevel(nullptr, level::Normal), Result::InvalidParam);
    EXPECT_EQ(device->setCooperativeLevel(&window, 0), Result::InvalidParam);
    EXPECT_EQ(device->setCooperativeLevel(&window, 5), Result::InvalidParam);

    // Drops the lines of the refused calls above, so the comparison below covers just the four
    // scripted ones.
    output->clearTranscript();
    // The count of 3 fails the next three calls whatever level they ask for, and the fourth goes
    // through. The transcript shows the levels as numbers, with an arrow and a result name only on
    // failures.
    output->failNext("setCooperativeLevel", Result::Allocated, 3);
    EXPECT_EQ(device->setCooperativeLevel(&window, level::Exclusive), Result::Allocated);
    EXPECT_EQ(device->setCooperativeLevel(&window, level::Exclusive), Result::Allocated);
    EXPECT_EQ(device->setCooperativeLevel(&window, level::Normal), Result::Allocated);
    EXPECT_EQ(device->setCooperativeLevel(&window, level::Priority), Result::Ok);
    EXPECT_EQ(output->transcript(), (std::vector<std::string>{
                                        "device.setCooperativeLevel 3 -> ALLOCATED",
                                        "device.setCooperativeLevel 3 -> ALLOCATED",
                                        "device.setCooperativeLevel 1 -> ALLOCATED",
                                        "device.setCooperativeLevel 2",
                                    }));
}

// A long run keeps the newest calls: the transcript does not grow for ever.
TEST_F(DeviceTest, TheTranscriptKeepsABoundedNumberOfTheNewestCalls)
{
    DeviceCaps caps;
    // Goes well past twice the limit, so old lines must have been dropped by the end however many
    // are dropped at a time.
    for (std::size_t i = 0; i < 2 * MemoryOutput::kKeptLines + 5; ++i)
        ASSERT_EQ(device->getCaps(caps), Result::Ok);
    // A call that differs from the repeated ones, so finding it last proves that the newest lines
    // are kept and the oldest dropped.
    EXPECT_EQ(device->setCooperativeLevel(&window, level::Priority), Result::Ok);
    const std::vector<std::string> lines = output->transcript();
    EXPECT_LE(lines.size(), MemoryOutput::kKeptLines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "device.setCooperativeLevel 2");
}

// One row of the description table: the values put into a secondary buffer's description and the
// result that creation must give. The text only labels a failed check.
struct DescCase {
    const char* what;
    std::uint32_t flags;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t bytes;
    Result expected;
};

TEST_F(DeviceTest, SecondaryBufferDescriptionsAreChecked)
{
    // The bad rows stay close to accepted ones so that one rule decides each result. EffectFlags
    // pass with one channel and fail with two, for example. Unplayable sample formats give
    // BadFormat, hardware placement alone gives Unsupported, and contradictory flags or bad sizes
    // give InvalidParam.
    const DescCase cases[] = {
        {"effect buffer", EffectFlags, 1, 16, 88200, Result::Ok},
        {"stereo voice buffer", VoiceFlags, 2, 16, 176400, Result::Ok},
        {"8-bit buffer", VoiceFlags, 1, 8, 100, Result::Ok},
        {"3D needs mono", EffectFlags, 2, 16, 1000, Result::InvalidParam},
        {"3D excludes pan", EffectFlags | bufcaps::CtrlPan, 1, 16, 1000, Result::InvalidParam},
        {"too small", VoiceFlags, 1, 16, 2, Result::InvalidParam},
        {"too large", VoiceFlags, 1, 16, BufferSizeMax + 1, Result::InvalidParam},
        {"24-bit", VoiceFlags, 1, 24, 1000, Result::BadFormat},
        {"six channels", VoiceFlags, 6, 16, 1000, Result::BadFormat},
        {"hardware", bufcaps::LocHardware | bufcaps::CtrlVolume, 1, 16, 1000, Result::Unsupported},
        {"hardware and software", bufcaps::LocHardware | bufcaps::LocSoftware, 1, 16, 1000, Result::InvalidParam},
    };
    for (const DescCase& c : cases) {
        BufferDesc desc;
        desc.flags = c.flags;
        desc.bufferBytes = c.bytes;
        desc.format = pcmFormat(c.channels, Rate, c.bits);
        // A fresh null pointer for each row, so a buffer found afterwards must come from this
        // call, and a refused description must leave it null.
        std::unique_ptr<Buffer> buffer;
        EXPECT_EQ(device->createBuffer(desc, buffer), c.expected) << c.what;
        EXPECT_EQ(buffer != nullptr, c.expected == Result::Ok) << c.what;
    }

    BufferDesc inconsistent;
    inconsistent.flags = VoiceFlags;
    inconsistent.bufferBytes = 1000;
    inconsistent.format = pcmFormat(1, Rate, 16);
    // The byte rate must agree with the other fields: mono 16-bit at 44100 Hz needs 88200, so 1 is
    // refused although the rest is valid.
    inconsistent.format->avgBytesPerSec = 1;
    std::unique_ptr<Buffer> buffer;
    EXPECT_EQ(device->createBuffer(inconsistent, buffer), Result::InvalidParam);
    // A secondary buffer cannot be created without a format, unlike the primary buffer, which is
    // created without one.
    inconsistent.format.reset();
    EXPECT_EQ(device->createBuffer(inconsistent, buffer), Result::InvalidParam);
}

TEST_F(DeviceTest, PrimaryBufferSetsTheFormatAtPriorityAndGivesTheListener)
{
    // The description leaves size and format unset: the primary buffer gets its format later
    // through setFormat, and giving it a size is an error, as the end of the test shows.
    BufferDesc desc;
    desc.flags = bufcaps::PrimaryBuffer | bufcaps::Ctrl3D;
    std::unique_ptr<Buffer> primary;
    ASSERT_EQ(device->createBuffer(desc, primary), Result::Ok);

    const WaveFormat format = pcmFormat(2, 44100, 16);
    // Two channels of 2 bytes make a 4-byte frame, and 44100 of those make 176400 bytes per
    // second.
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.avgBytesPerSec, 176400u);
    ASSERT_EQ(device->setCooperativeLevel(&window, level::Normal), Result::Ok);
    // Normal level may not change the output format. The level is read at the time of the call, so
    // raising it on the device lets the same buffer succeed.
    EXPECT_EQ(primary->setFormat(format), Result::PrioLevelNeeded);
    ASSERT_EQ(device->setCooperativeLevel(&window, level::Exclusive), Result::Ok);
    ASSERT_EQ(primary->setFormat(format), Result::Ok);
    WaveFormat back;
    ASSERT_EQ(primary->getFormat(back), Result::Ok);
    EXPECT_EQ(back, format);

    // The primary buffer accepts only looping playback, while a secondary one may also play once.
    EXPECT_EQ(primary->play(0), Result::InvalidParam);
    ASSERT_EQ(primary->play(play::Looping), Result::Ok);
    std::uint32_t status = 0;
    ASSERT_EQ(primary->getStatus(status), Result::Ok);
    EXPECT_EQ(status, status::Playing | status::Looping);
    std::int32_t volume = 0;
    // Volume was not requested in the flags, so reading it is refused as well as setting it.
    EXPECT_EQ(primary->setVolume(-100), Result::ControlUnavail);
    EXPECT_EQ(primary->getVolume(volume), Result::ControlUnavail);
    LockedRegion region;
    // Locking is refused even though the device is at Exclusive level here.
    EXPECT_EQ(primary->lock(0, 4, region, 0), Result::PrioLevelNeeded);

    // The listener outlives the primary buffer, as the engine keeps only the listener.
    std::unique_ptr<Listener> listener;
    ASSERT_EQ(primary->getListener(listener), Result::Ok);
    primary.reset();
    ListenerParameters params;
    EXPECT_EQ(listener->getAllParameters(params), Result::Ok);
    EXPECT_EQ(params, ListenerParameters{});

    // Without the Ctrl3D flag the primary buffer is still created, but asking it for a listener
    // fails.
    desc.flags = bufcaps::PrimaryBuffer;
    ASSERT_EQ(device->createBuffer(desc, primary), Result::Ok);
    EXPECT_EQ(primary->getListener(listener), Result::NoInterface);
    desc.bufferBytes = 100;
    EXPECT_EQ(device->createBuffer(desc, primary), Result::InvalidParam);
}

TEST(ResultTest, NamesAndSeverity)
{
    EXPECT_STREQ(resultName(Result::BufferLost), "BUFFERLOST");
    // A code without a name gives a fixed text rather than null, so the name can be printed for
    // any value cast to Result.
    EXPECT_STREQ(resultName(static_cast<Result>(0x88780001)), "UNKNOWN");
    EXPECT_EQ(static_cast<std::uint32_t>(Result::BufferLost), 0x88780096u);
    EXPECT_TRUE(failed(Result::BufferLost));
    // Success is wider than Ok, so code that compares with Ok treats this result differently from
    // code that calls succeeded.
    EXPECT_TRUE(succeeded(Result::NoVirtualization));
}

} // namespace
} // namespace qm::sound::test
