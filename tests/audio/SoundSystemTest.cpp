/*
 * Runs the sound system against an in-memory output and judges it by the log lines, the output's
 * transcript of calls and the system's own state. Tests on the shared fixture cover device setup
 * and its fallbacks, silent running, shutdown and the listener. The others build their own system,
 * so that a streaming thread works beside the test. Services and output hooks are put in place
 * before start(), since start() is what creates and configures the device. Once the thread runs,
 * voices are touched only under the system's lock.
 */
#include "AudioFixture.h"

#include "audio/Sound.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundThread.h"
#include "core/time/FrameTimeStep.h"
#include "platform/os/CrashSignals.h"
#include "platform/sound/Constants.h"
#include "platform/sound/Result.h"
#include "platform/sound/memory/MemoryOutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Tests whether texts is a subsequence of list: whole lines must match in the given order, but
// other lines may stand between them. For list {a, b, c}, texts {a, c} passes and {c, a} fails
// because the scan never goes back. A text given twice needs two matching lines, and empty texts
// always pass.
bool inOrder(const std::vector<std::string>& list, const std::vector<std::string>& texts)
{
    size_t at = 0;
    for (const std::string& line : list)
        if (at < texts.size() && line == texts[at])
            ++at;
    return at == texts.size();
}

using SoundSystemStart = AudioFixture;

TEST_F(SoundSystemStart, LogsTheDeviceAndSetsThePrimaryFormatAndListener)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(inOrder(log.texts(), {std::string(100, '-'), "Initialize sound:", "Sound: Use S/W sound",
                                      "Total HW 3d buffers: 0\nTotal HW 3d streaming buffers: 0\nFree HW mem bytes: "
                                      "0\nFree HW mixing all buffers: 0\nPlay CPU overhead SW buffers: 0\nTotal HW "
                                      "memory: 0\n",
                                      "Set sound primary buffer quality to 44100Hz/16Bit/2Ch"}))
        << ::testing::PrintToString(log.texts());
    EXPECT_TRUE(system->running());
    EXPECT_TRUE(system->hasListener());
    EXPECT_EQ(system->primaryFormat(), sound::pcmFormat(2, 44100, 16));
    EXPECT_FLOAT_EQ(system->listenerParameters().rolloffFactor, 0.2f);
    EXPECT_EQ(countTranscript("setCooperativeLevel 3"), 1u);

    // A second start on a live system is refused with a log line, so callers must shut down before
    // starting again.
    EXPECT_FALSE(start());
    EXPECT_EQ(log.texts().back(), "Sound device already initialized");
}

TEST_F(SoundSystemStart, CapabilityShortcomingsAreReportedAndStartGoesOn)
{
    // The hook has to be set before start(), because the capabilities are judged while the device
    // is being set up. The flags carry only the emulation bit, so each missing format bit yields
    // its own line, and a maximum of 22050 lies below the 44100 wanted. None of these findings
    // makes start() fail.
    prepareOutput = [](sound::MemoryOutput& o) {
        sound::DeviceCaps caps;
        caps.flags = sound::devcaps::EmulDriver;
        caps.maxSecondarySampleRate = 22050;
        caps.freeHwMixingAllBuffers = 4;
        o.setCaps(caps);
    };
    ASSERT_TRUE(start());
    EXPECT_TRUE(inOrder(log.texts(),
                        {"Sound: The device does not have a DirectSound driver installed, so it is being emulated "
                         "through the waveform-audio functions. Performance degradation should be expected",
                         "Sound: Device not support primary mono buffer", "Sound: Device not support secondary mono buffer",
                         "Sound: Device not support secondary stereo buffer",
                         "Sound: Device not support secondary 16 bit buffer",
                         "Sound: Device not support primary 16 bit buffer",
                         "Sound: Current sound frequency not supported: 44100 (max=22050)",
                         "Sound: Found hardware sound memory: Try use hardware sound card"}))
        << ::testing::PrintToString(log.texts());
}

TEST_F(SoundSystemStart, EveryCooperativeLevelRefusedFailsAfterFourTries)
{
    prepareOutput = [](sound::MemoryOutput& o) {
        // Four failures are armed, one for each attempt, so no attempt is left that could succeed.
        // start() then gives up before it reaches the primary buffer format.
        o.failNext("device.setCooperativeLevel", sound::Result::Generic, 4);
    };
    EXPECT_FALSE(start());
    EXPECT_TRUE(inOrder(log.texts(), {"Can't set DirectSound8 device cooperative level",
                                      "Can't set DirectSound8 device EXCLUSIVE cooperative level",
                                      "Can't set DirectSound8 device NORMAL cooperative level"}));
    EXPECT_EQ(countTranscript("setCooperativeLevel"), 4u);
    EXPECT_FALSE(logged("Set sound primary buffer quality to 44100Hz/16Bit/2Ch"));
}

TEST_F(SoundSystemStart, PriorityLevelIsTheLastResort)
{
    // With three failures armed, the fourth attempt is the first to succeed. The transcript shows
    // that this one asks for level 2, whereas an unhindered start settles on level 3.
    prepareOutput = [](sound::MemoryOutput& o) { o.failNext("device.setCooperativeLevel", sound::Result::Generic, 3); };
    EXPECT_TRUE(start());
    EXPECT_EQ(countLogged("Can't set DirectSound8 device NORMAL cooperative level"), 1u);
    EXPECT_EQ(countTranscript("setCooperativeLevel 2"), 1u);
}

TEST_F(SoundSystemStart, NoOutputMeansNoDevice)
{
    // Replaces the attached services with a set whose factory returns a null output, which start()
    // must report as a failure instead of using it.
    system->attach([] {
        SoundServices s;
        s.createOutput = [] { return std::unique_ptr<sound::Output>(); };
        return s;
    }());
    EXPECT_FALSE(start());
    EXPECT_TRUE(logged("Can't create DirectSound8 interface"));
}

TEST_F(SoundSystemStart, DisabledRunsSilentAndBuffersCannotBeAllocated)
{
    // Being disabled counts as a successful start: it returns true but creates no device. Callers
    // therefore can't take a true result to mean that sound is running, and a request for a voice
    // gives null even though the file exists.
    system->settings().disabled = true;
    files->add("effect", "click", makeOgg("--seconds 0.5"));
    ASSERT_TRUE(start());
    EXPECT_TRUE(logged("Sound disabled"));
    EXPECT_FALSE(logged("Initialize sound:"));
    EXPECT_FALSE(system->running());
    EXPECT_EQ(system->device(), nullptr);
    EXPECT_EQ(thread(SOUND_CHANNEL_EFFECT, "click"), nullptr);
    EXPECT_TRUE(logged("Can't allocate sound buffer [click]: sound device not initialized"));
}

TEST_F(SoundSystemStart, ShutdownReleasesTheDeviceAndTheDestructorComplainsWithoutIt)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(system->shutdown());
    EXPECT_EQ(system->device(), nullptr);
    system.reset();
    // This has to be checked before the second half, which makes a new system log the very same
    // line on purpose.
    EXPECT_FALSE(logged("Sound device not released."));

    // The earlier system is gone, so a new one needs its services attached again before it can
    // start. It is then destroyed without shutdown(), which must produce both complaints.
    system = std::make_unique<SoundSystem>();
    system->attach([this] {
        SoundServices s;
        s.createOutput = [] { return std::unique_ptr<sound::Output>(std::make_unique<sound::MemoryOutput>()); };
        s.files = files;
        s.streamingThread = false;
        return s;
    }());
    ASSERT_TRUE(start());
    system.reset();
    EXPECT_TRUE(logged("Primary Sound buffer Listener not released"));
    EXPECT_TRUE(logged("Sound device not released."));
}

// The real streaming thread: cycles refill a ring while the main thread works, and
// the destructor stops it.
TEST(SoundStreamingThread, RefillsRingsAndStopsWithTheSystem)
{
    LogCapture log;
    auto files = std::make_shared<MemorySoundFiles>();
    files->add("music", "theme", makeOgg("--seconds 10"));
    // Borrowed pointer: the factory below hands ownership of the output to the system, so it may
    // be used only while the system still holds the device.
    sound::MemoryOutput* output = nullptr;
    auto system = std::make_unique<SoundSystem>();
    SoundServices services;
    services.createOutput = [&output] {
        auto o = std::make_unique<sound::MemoryOutput>();
        output = o.get();
        return std::unique_ptr<sound::Output>(std::move(o));
    };
    services.files = files;
    system->attach(std::move(services));
    ASSERT_TRUE(system->start());
    SoundThread* voice = nullptr;
    // Declared outside the locked block so that the sound lives on while the ring is refilled. It
    // is dropped later, under the lock and before the system goes.
    std::unique_ptr<Sound> sound;
    {
        std::lock_guard hold(system->lock());
        SoundSource* theme = system->packages().findOrCreateSource(SOUND_CHANNEL_MUSIC, "theme");
        sound = theme->createSound(0, "theme", true);
        voice = theme->createThread(false, 0.0);
        ASSERT_NE(voice, nullptr);
        ASSERT_TRUE(voice->buffer().play(true));
    }
    // The baseline is read after play(), so data written up to then doesn't count as a refill. The
    // lambda confines the lock to this one read.
    const uint64_t before = [&] {
        std::lock_guard hold(system->lock());
        return voice->buffer().writtenTotal();
    }();
    auto written = [&] {
        std::lock_guard hold(system->lock());
        return voice->buffer().writtenTotal();
    };
    // The device plays on for 600 ms while a cycle of the thread refills the ring; the limit
    // only stops a hang.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Each check takes the lock only briefly, and the sleep is spent without it, which gives the
    // thread room to run a cycle. After the sixth step the device stands still and the loop merely
    // waits for the count to move.
    for (int i = 0; written() == before && std::chrono::steady_clock::now() < deadline; ++i) {
        if (i < 6)
            output->stepMilliseconds(100);
        std::this_thread::sleep_for(20ms);
    }
    {
        // The voice is released before the sound, and both under the lock, because the streaming
        // thread is still running at this point.
        std::lock_guard hold(system->lock());
        EXPECT_GT(voice->buffer().writtenTotal(), before);
        voice->source().releaseThread(voice);
        sound.reset();
    }
    system.reset(); // joins the thread: a thread that never stops hangs the test here
}

// Shutdown leaves the streaming thread running; a start after it (an engine initialised
// again in one process) ends that thread before making its own instead of waiting on it.
TEST(SoundStreamingThread, AStartAfterShutdownEndsTheEarlierThread)
{
    LogCapture log;
    auto system = std::make_unique<SoundSystem>();
    SoundServices services;
    services.createOutput = [] { return std::unique_ptr<sound::Output>(std::make_unique<sound::MemoryOutput>()); };
    services.files = std::make_shared<MemorySoundFiles>();
    system->attach(std::move(services));
    // Run 0 only leaves a thread behind; it is the start in run 1 that meets it. The last shutdown
    // leaves one too, which the destructor has to end.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(system->start()); // a thread that never stops hangs the test here
        ASSERT_TRUE(system->running());
        ASSERT_TRUE(system->shutdown());
    }
    system.reset();
}

TEST(SoundStreamingThread, ExceptionInACycleIsReportedAndTheLockGivenBack)
{
    LogCapture log;
    // Crash state is reset here and again at the end, so that this test neither inherits it nor
    // passes it on to others in the same process.
    os::resetCrashTakenForTests();
    // Atomic because the streaming thread counts while the test reads. Declared before the system
    // so that it outlives the thread that uses it.
    std::atomic<int> calls = 0;
    auto system = std::make_unique<SoundSystem>();
    SoundServices services;
    services.createOutput = [] { return std::unique_ptr<sound::Output>(std::make_unique<sound::MemoryOutput>()); };
    services.clock = [&calls]() -> FrameTimeStep {
        // Only the first call throws. A count of 3 therefore proves that the clock was asked
        // again, twice, after the exception.
        if (++calls == 1)
            throw std::runtime_error("clock broken");
        return {};
    };
    system->attach(std::move(services));
    ASSERT_TRUE(system->start());
    // The limits only stop a hang.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (calls < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(calls.load(), 3); // cycles went on after the exception
    // The main thread gets the lock between cycles.
    bool taken = false;
    // A cycle that threw without giving the lock back would make lock() block for good, so
    // try_lock() is repeated up to the deadline instead. A single miss proves nothing, since a
    // normal cycle may be holding the lock.
    while (!taken && std::chrono::steady_clock::now() < deadline) {
        taken = system->lock().try_lock();
        if (!taken)
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(taken);
    system->lock().unlock();
    system->shutdown();
    system.reset();
    // Read once the system is gone, so the thread can add no more lines. The copy also keeps both
    // iterators below in one and the same vector.
    const auto texts = log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "decoding sound buffers"), texts.end());
    os::resetCrashTakenForTests();
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// Checks how a camera pose becomes the listener: position is the translation, front is row 2
// negated and top is row 1 negated. Here row 2 (0, 1, 0) gives front (0, -1, 0), and row 1 (0, 0,
// 1) gives top (0, 0, -1).
TEST_F(SoundSystemStart, UpdateTakesTheListenerFromTheSceneCamera)
{
    Pose camera;
    camera.translation = {1.0f, 2.0f, 3.0f};
    camera.rotation.row[1] = {0.0f, 0.0f, 1.0f};
    camera.rotation.row[2] = {0.0f, 1.0f, 0.0f};
    SoundListenerView view;
    SoundServices s = system->services();
    // Captured by reference, so the later changes to view reach the system without attaching
    // again. The other services are carried over from the fixture's set.
    s.listener = [&view] { return view; };
    system->attach(std::move(s));
    ASSERT_TRUE(start());
    const FrameTimeStep step;
    EXPECT_TRUE(system->update(step)); // no scene: the listener stays
    EXPECT_EQ(system->listenerParameters().position, sound::Vector3{});

    view.hasScene = true;
    view.hasCamera = true;
    view.cameraPose = camera;
    EXPECT_TRUE(system->update(step));
    const sound::ListenerParameters& p = system->listenerParameters();
    EXPECT_EQ(p.position, (sound::Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(p.orientFront, (sound::Vector3{0.0f, -1.0f, 0.0f}));
    EXPECT_EQ(p.orientTop, (sound::Vector3{0.0f, 0.0f, -1.0f}));
    EXPECT_FLOAT_EQ(p.rolloffFactor, 0.2f);
    EXPECT_GE(countTranscript("commitDeferredSettings"), 1u);
}

} // namespace
} // namespace qm::test
