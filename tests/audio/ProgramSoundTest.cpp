#include "engine/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
constexpr auto kTimeout = 30s;

// The demo starts the sound system on SDL's output (the dummy driver) and ends cleanly,
// its streaming thread included.
TEST(ProgramSound, DemoStartsTheSoundSystemOnTheSdlOutput)
{
    ProgramRun run;
    run.install(true);
    const ProgramExit exit = run.runUntilLogged("Engine initialization done", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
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

} // namespace
} // namespace qm::test
