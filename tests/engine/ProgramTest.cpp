// Runs the real program in a temporary folder, headless, and reads its log.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kTimeout = 60s; // the sanitizers make the start slow, more so on a busy two-core machine

// The switches that a start without any configuration reports as enabled, in the order of their
// log lines. The first test uses the array both as part of its ordered list and as the exact
// number of "Enabled flag" lines, so a switch that starts to be reported by default needs its
// entry here, at its place.
const char* const kEnabledSwitches[] = {
    "input_log", "resource_log", "script_call_log", "quest_log", "disable_script_msg", "character_animator_log",
    "triggers_log", "camera_log", "actions_log", "controller_log", "physics_log", "sound_log",
};

// The closing lines of a run ended from outside. The first has no full stop and the last has one.
// The tests of a failed start and of a missing "game_start" list their closing lines themselves,
// without that first one.
std::vector<std::string> releaseLines()
{
    return {"Exit from game", "Releasing game loop...", "Release resources...", "Exit from game."};
}

// Reads a file the build has made, given its path below the build folder. A file that can't be
// opened gives an empty vector, not a failure.
std::vector<uint8_t> builtFile(const std::string& relative)
{
    std::ifstream in(std::string(QM_BINARY_DIR) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name is what Lua errors show as the source: "game" with an error on the fifth line reads
// "game:5" in the log.
PackageWriter::File luaFile(const std::string& name, const std::string& source)
{
    return {".lua", "", name, std::vector<uint8_t>(source.begin(), source.end())};
}

TEST(Program, StartWithoutDataOrConfigurationFailsInOrder)
{
    ProgramRun run;
    run.install(false);
    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited);
    // 1 means the start failed. A run that got as far as the game loop ends with 0, even when its
    // script is unusable.
    EXPECT_EQ(exit.code, 1);

    const std::vector<std::string> log = run.logMessages();
    std::vector<std::string> expected = {
        "Enter to game mode",
        "Executable launched from [",
        "--------------------------------------------",
        "Build from: [",
        "--------------------------------------------",
        "Read INI file from [",
        "Can't read configuration file from  [",
    };
    // The flags belong between the failed read of the configuration and the first resource
    // message, so they are appended at this point and not checked on their own.
    for (const char* key : kEnabledSwitches)
        expected.push_back(std::string("Enabled flag [debug]") + key + ".");
    for (const char* line : {"Expected game resources rules file at [", "Can't initialize resource rules from file [",
                             "Can't initialize game file resources database", "Can't initialize system resources",
                             "Releasing game loop...", "Release resources...", "Exit from game."})
        expected.push_back(line);
    EXPECT_TRUE(inOrder(log, expected)) << ::testing::PrintToString(log);
    // The ordered check lets other lines stand in between, so only this count notices a switch
    // that is reported but not listed.
    EXPECT_EQ(countStartingWith(log, "Enabled flag"), std::size(kEnabledSwitches)); // not animation_event
    // Taking the last line of an empty log would be undefined, so the test has to stop here.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Exit from game.");
}

TEST(Program, DemoRunsGameStartAndClosesOnSigterm)
{
    ProgramRun run;
    run.install(true);
    const ProgramExit exit = run.runUntilLogged("log():demo: tick 1", kTimeout); // the one-second timer
    ASSERT_TRUE(exit.exited) << exit;
    // A code of 0 shows that the signal led to an ordinary close and did not kill the process.
    EXPECT_EQ(exit.code, 0) << exit;

    const std::vector<std::string> log = run.logMessages();
    std::vector<std::string> expected = {"Engine initialization done", "Play game", "Enter game loop mode",
                                         "log():demo: game_start [Quenmire Demo]", "log():demo: tick 1", "Exit"};
    for (const std::string& line : releaseLines())
        expected.push_back(line);
    EXPECT_TRUE(inOrder(log, expected)) << ::testing::PrintToString(log);
    EXPECT_EQ(log.back(), "Exit from game.");
    // The title from the locales names the user folder.
    EXPECT_NE(run.logPath().find("/Games/quenmire demo/log/quenmire.log"), std::string::npos) << run.logPath();
}

TEST(Program, HugeMinimumSimulationRateStillEndsOnSigterm)
{
    ProgramRun run;
    run.install(true);
    // 1e30 written out: the reader takes no exponent.
    run.write("bin/game.ini", "[game]\nid = quenmire_demo\nlang = en\nmin_simulation_fps = 1" + std::string(30, '0') +
                                  "\n");
    // The tick comes from a timer, so seeing it proves that frames went on after the first one.
    const ProgramExit exit = run.runUntilLogged("log():demo: tick 1", kTimeout); // frames go on
    // Checked before the exit itself, so that a hang is told apart from a run that ended badly.
    ASSERT_FALSE(exit.timedOut) << "the first frame never ended";
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(run.logMessages().back(), "Exit from game.");
}

TEST(Program, SecondStartExitsWithOneAndLeavesTheLogAlone)
{
    ProgramRun run;
    run.install(true);
    run.setEnvironment("QM_STARTUP_TIMES=" + run.native("times.txt")); // the first run reports its start-up
    // Returns while the program still runs, which lets two processes share one installation.
    const pid_t first = run.launch();
    // The first run has to be through its start before the second begins, or either of them could
    // be the one that is refused.
    ASSERT_TRUE(run.waitForLog("Engine initialization done", kTimeout));
    const size_t linesBefore = run.logMessages().size();

    // The lock is the user's, whatever the runtime folder says.
    run.setEnvironment("XDG_RUNTIME_DIR=");
    const pid_t second = run.launch();
    const ProgramExit secondExit = run.wait(second, kTimeout);
    ASSERT_TRUE(secondExit.exited);
    EXPECT_EQ(secondExit.code, 1);
    // The refusal is looked for in the second process's own error output, because the log file
    // belongs to the first.
    EXPECT_NE(run.errorOutput(second).find("Other application instance already run"), std::string::npos);
    // At least as many, not exactly as many: the first run keeps logging while the second starts
    // and fails.
    EXPECT_GE(run.logMessages().size(), linesBefore); // the first run's log was not started anew

    // Sixty frames later its first frame has long written the times.
    const ProgramExit firstExit = run.terminateWhenLogged(first, "log():demo: tick 1", kTimeout);
    EXPECT_TRUE(firstExit.exited) << firstExit;
    EXPECT_EQ(firstExit.code, 0) << firstExit;
    EXPECT_EQ(run.logMessages().back(), "Exit from game.");
    std::ifstream times(run.native("times.txt"));
    std::string line;
    std::getline(times, line);
    for (const char* part : {"first_frame=", "package_read=", "shader_set=", "device=", "splash=", "sound="})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in: " << line;
}

TEST(Program, PlantedLinkAtTheLockRefusesStartWithoutClaimingAnotherRun)
{
    ProgramRun run;
    run.install(true);
    fs::create_directories(run.native("data/Games"));
    // The link's target does not exist. Creating a file through such a link would make the target,
    // so the last check of this test shows whether the program followed it.
    fs::create_symlink(run.native("target"), run.native("data/Games/qm1 game instance.lock"));
    const pid_t pid = run.launch();
    const ProgramExit exit = run.wait(pid, kTimeout);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 1);
    const std::string error = run.errorOutput(pid);
    EXPECT_NE(error.find("Can't lock the application instance"), std::string::npos) << error;
    // A lock that can't be taken and a lock held by another run have separate messages, and only
    // the first is true here.
    EXPECT_EQ(error.find("Other application instance already run"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(run.native("target")));
}

TEST(Program, DebugSwitchSetOffInGameIniStaysOffWhateverSetupIniSays)
{
    ProgramRun run;
    run.install(true);
    run.write("bin/game.ini", "[game]\nid = demo\n[debug]\nsound_log = no\n");
    // The folder carries the lower-case title of the demo, because the program looks for its user
    // files there.
    run.write("data/Games/quenmire demo/setup.ini", "[debug]\nsound_log = yes\nphysics_log = no\n");
    const ProgramExit exit = run.runUntilLogged("Engine initialization done", kTimeout);
    EXPECT_TRUE(exit.exited);

    const std::vector<std::string> log = run.logMessages();
    // game.ini is read first, then the flags are reported, then setup.ini is read. Its
    // "physics_log = no" therefore comes too late to keep the physics line out of the log.
    EXPECT_TRUE(inOrder(log, {"Enabled flag [debug]physics_log.", "Read INI file from ["}));
    EXPECT_FALSE(contains(log, "Enabled flag [debug]sound_log."));
    EXPECT_EQ(countStartingWith(log, "Can't read configuration file"), 0u); // both files were read
}

// Saves a package holding one script, named "game", and the two text files of the demo. An ASSERT
// in here leaves only this function: the test is marked as failed, but its caller goes on.
void writeGamePackage(ProgramRun& run, const std::string& source)
{
    PackageWriter writer(0, 0);
    ASSERT_TRUE(writer.add(luaFile("game", source)));
    ASSERT_TRUE(writer.add({".ptxt4", "var", "globals", builtFile("demo/text/globals.ptxt4")}));
    ASSERT_TRUE(writer.add({".ptxt4", "loc", "locale", builtFile("demo/text/locale.ptxt4")}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
}

// Only a missing "game_start" ends the run; one that raises is logged and the game goes on.
TEST(Program, AGameStartThatRaisesIsLoggedAndTheGameGoesOn)
{
    ProgramRun run;
    run.install(true);
    // The error has to stay on the fifth line of this script, since the expected message names
    // "game:5" twice. The timer is created before the error, so its later tick proves that what
    // the function did before raising still holds.
    writeGamePackage(run, "function system_reset() return true end\n"
                          "function tick() log('ticked'); call('ticked') end\n" // the error flushes the log
                          "function game_start()\n"
                          "  local t = timersAPI:getGlobal():create('t', 0.1); t:setEvent(6, 'tick')\n"
                          "  error('no start')\n"
                          "end\n");
    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [ticked]", kTimeout);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"Enter game loop mode", "Lua [run game_start()] Exception: game:5 > game:5: no start",
                              "log():ticked", "Exit from game."}))
        << ::testing::PrintToString(log);
    EXPECT_FALSE(contains(log, "Scene initialization SCRIPT crashed."));
}

TEST(Program, AMissingGameStartEndsTheRun)
{
    ProgramRun run;
    run.install(true);
    writeGamePackage(run, "function system_reset() return true end\n");

    // Nothing is waited for and no signal is sent: the program has to end by itself within the
    // time limit.
    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0); // the entry point only tells start-up failures apart

    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"Enter game loop mode", "Can't call undefined script function [game_start]",
                              "Scene initialization SCRIPT crashed.", "Releasing game loop...",
                              "Release resources...", "Exit from game."}))
        << ::testing::PrintToString(log);
    EXPECT_EQ(log.back(), "Exit from game.");
    // The ordered list would also accept a second release, so the count makes sure there is just
    // one.
    EXPECT_EQ(countStartingWith(log, "Release resources..."), 1u);
}

// The demo script runs the program in a window only when the named display answers:
// headless, nothing would ever close it.
TEST(DemoScript, UnreachableDisplayCountsAsNone)
{
    const std::string probe = std::string("bash '") + QM_SOURCE_DIR + "/scripts/display-up'";
    // Without WAYLAND_DISPLAY only DISPLAY can name a display, and here it names one that is not
    // expected to answer. The probe reports that with a status other than 0.
    EXPECT_NE(std::system(("env -u WAYLAND_DISPLAY DISPLAY=:917 " + probe).c_str()), 0);
    EXPECT_NE(std::system(("env -u WAYLAND_DISPLAY -u DISPLAY " + probe).c_str()), 0);
}

} // namespace
} // namespace qm::test
