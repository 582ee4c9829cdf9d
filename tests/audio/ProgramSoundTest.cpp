#include "AudioFixture.h"
#include "engine/ProgramRun.h"
#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
constexpr auto kTimeout = 60s;

// The demo starts the sound system on SDL's output (the dummy driver) and ends cleanly,
// its streaming thread included.
TEST(ProgramSound, DemoStartsTheSoundSystemOnTheSdlOutput)
{
    ProgramRun run;
    run.install(true);
    run.setEnvironment("QM_SOUND=sdl");
    const ProgramExit exit = run.runUntilLogged("Engine initialization done", kTimeout);
    ASSERT_TRUE(exit.exited) << exit;
    EXPECT_EQ(exit.code, 0) << exit;
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"Input devices initialized", std::string(100, '-'), "Initialize sound:",
                              "Sound: Use S/W sound", "Set sound primary buffer quality to 44100Hz/16Bit/2Ch",
                              "Engine initialization done", "Exit from game."}))
        << ::testing::PrintToString(log);
    EXPECT_FALSE(contains(log, "Sound NOT initialized"));
}

TEST(ProgramSound, UnknownOutputStopsTheStartWithSoundNotInitialized)
{
    ProgramRun run;
    run.install(true);
    ::setenv("QM_SOUND", "nosuch", 1);
    const ProgramExit exit = run.run(kTimeout);
    ::unsetenv("QM_SOUND");
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 2);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"Initialize sound:", "Can't create DirectSound8 interface", "Sound NOT initialized",
                              "Can't initialize engine resources"}))
        << ::testing::PrintToString(log);
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double rms(const std::vector<int16_t>& samples, size_t first, size_t count, size_t stride)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double s = samples[(first + i) * stride];
        sum += s * s;
    }
    return std::sqrt(sum / double(count));
}

// The demo's script plays its tone as a global effect; SDL's disk driver keeps what the
// device was given, and the tone is there at the effect channel's volume.
TEST(ProgramSound, DemoToneIsHeardAtTheEffectChannelVolume)
{
    ProgramRun run;
    run.install(true);
    const std::string capture = run.native("capture.raw");
    run.setEnvironment("QM_SOUND=sdl");
    run.setEnvironment("QM_CLOCK="); // the device plays in real time
    run.setEnvironment("SDL_AUDIODRIVER=disk");
    run.setEnvironment("SDL_DISKAUDIOFILE=" + capture);
    const pid_t pid = run.launch();
    ASSERT_TRUE(run.waitForLog(pid, "log():demo: tone ended", kTimeout));
    // A second more of the device's output (16-bit stereo) holds whatever of the tone it
    // had still to play.
    const uintmax_t atEnd = fs::file_size(capture);
    ASSERT_TRUE(run.waitUntil(pid, [&] { return fs::file_size(capture) >= atEnd + 44100 * 4; },
                              "a second more of sound in the capture", kTimeout));
    ProgramRun::terminate(pid);
    const ProgramExit exit = run.wait(pid, kTimeout);
    ASSERT_TRUE(exit.exited) << exit;

    const std::vector<uint8_t> bytes = readFile(capture);
    std::vector<int16_t> mixed(bytes.size() / 2);
    std::memcpy(mixed.data(), bytes.data(), mixed.size() * 2);
    const size_t frames = mixed.size() / 2; // stereo
    size_t onset = 0;
    while (onset < frames && std::abs(mixed[onset * 2]) < 200)
        ++onset;
    constexpr size_t kRate = 44100;
    ASSERT_GE(frames, onset + kRate * 9 / 10) << "no tone in " << frames << " frames";

    const std::vector<int16_t> reference = decodeOgg(readFile(std::string(QM_BINARY_DIR) + "/demo/sounds/tone.ogg"));
    ASSERT_GE(reference.size(), kRate * 9 / 10);
    // The median level of short windows over the middle of the tone, so that a late buffer
    // refill on a busy machine (a short gap) does not count.
    auto median = [](const std::vector<int16_t>& samples, size_t first, size_t stride) {
        std::vector<double> levels;
        for (size_t w = 0; w < 16; ++w)
            levels.push_back(rms(samples, first + w * kRate / 20, kRate / 20, stride));
        std::nth_element(levels.begin(), levels.begin() + 8, levels.end());
        return levels[8];
    };
    const double heard = median(mixed, onset + kRate / 10, 2);
    const double played = median(reference, kRate / 10, 1);
    // Effect 0.6 and master 0.8 by default: 48% is -1058 hundredths of a decibel.
    EXPECT_NEAR(heard / played, std::pow(10.0, -1058 / 2000.0), 0.02);
}

// Once the tone has deleted itself, the script's handle of it is refused, never followed.
TEST(ProgramSound, TheDemoToneIsReleasedWhenItEndsAndItsHandleRefused)
{
    ProgramRun run;
    run.install(true);
    const ProgramExit exit = run.runUntilLogged("log():demo: the ended tone is gone", kTimeout);
    ASSERT_TRUE(exit.exited) << exit;
    EXPECT_TRUE(inOrder(run.logMessages(), {"log():demo: tone playing for 1.0 s", "log():demo: tone ended",
                                            "Sound: object was released", "log():demo: the ended tone is gone"}))
        << joined(run.logMessages());
}

// On the fixed frame clock the mix follows the frames, however fast they run, on SDL's output
// as on the memory one: a tone that fits its ring and one longer than it end within one frame
// of their length.
const char* const kClockScript = R"(
function system_reset() end
function game_start()
  CLOCK = timersAPI:getGlobal():create('clock', 1000)
  LEFT = 2
  for _, name in ipairs({'short', 'long'}) do
    local tone = soundManager:gPlay(SoundManager.Effect, name, name)
    tone:setEvent(14, 'ended')
    log(string.format('clock: %s lasts %.3f', name, tone:duration()))
  end
end
function ended(sound)
  log(string.format('clock: %s ended at %.4f', sound:name(), CLOCK.elapsed))
  LEFT = LEFT - 1
  if LEFT == 0 then world:quitGame() end
end
)";

void endsSoundsOnTheFrameClock(const char* output)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "clock", kClockScript));
    for (const auto& [name, seconds] : {std::pair{"short", "1"}, std::pair{"long", "2.5"}}) {
        const std::string ogg = run.native(std::string(name) + ".ogg");
        const std::string command = "'" QM_BINARY_DIR "/bin/qm-ogg' --seconds " + std::string(seconds) +
                                    " --tone 440 '" + ogg + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(writer.add({".ogg", "effect", name, readFile(ogg)}));
    }
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    run.setEnvironment(std::string("QM_SOUND=") + output);
    run.setEnvironment("QM_GFX=recording");
    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    for (const auto& [name, seconds] : {std::pair{"short", 1.0}, std::pair{"long", 2.5}}) {
        const std::string prefix = "log():clock: " + std::string(name) + " ended at ";
        const auto line = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        ASSERT_NE(line, log.end()) << ::testing::PrintToString(log);
        const double at = std::stod(line->substr(prefix.size()));
        EXPECT_GE(at, seconds - 1e-3) << name;
        EXPECT_LE(at, seconds + 0.0166667 + 1e-3) << name;
    }
}

TEST(ProgramSound, OutputsEndSoundsOnTheFrameClock)
{
    for (const char* output : {"memory", "sdl"}) {
        SCOPED_TRACE(output);
        endsSoundsOnTheFrameClock(output);
    }
}

} // namespace
} // namespace qm::test
