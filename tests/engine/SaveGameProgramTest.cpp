// The real program in demo mode loads the demo room from a queued call behind its loading
// handlers, saves a slot, lists the saves and restores the slot; qm-savedump accepts the save.
// A second run with the write-fault switch on the slot fails its save and leaves the old
// file as it was, with no temporary beside it, and still restores it.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 90s;
const char* const kDone = "Can't call undefined script function [demo_game_done]";
const char* const kDemoMode = "[game]\nid = quenmire_demo\nlang = en\nmin_simulation_fps = 60\ndemo = yes\n";

std::string gameLine(const char* what)
{
    return std::string(35, '-') + " " + what + " [slot1] " + std::string(45, '-');
}

TEST(SaveGameProgram, DemoLoadsSavesListsAndRestoresASlotAndSurvivesAFullDisk)
{
    ProgramRun run;
    run.install(true);
    run.write("bin/game.ini", kDemoMode);
    const std::string saves = run.native("data/Games/quenmire demo/save");
    const std::string slot = saves + "/slot1.jpg";

    ProgramExit exit = run.runUntilLogged(kDone, kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    std::vector<std::string> log = run.logMessages();
    const std::string dashes(107, '-');
    EXPECT_TRUE(inOrder(log, {"log():demo: game_start [Quenmire Demo]", dashes, "Start to load scene [demo_room]",
                              "log():demo: loading starts", "log():demo: loading progress 0",
                              "log():demo: loading finished", dashes, "Success load scene [demo_room]",
                              "log():demo: load true demo_room", "log():demo: lip-sync tracks 3 greeting",
                              "log():demo: save true", "log():demo: saves [slot1]",
                              gameLine("LOAD GAME"), "log():demo: loading starts", "log():demo: loading finished",
                              gameLine("SUCCESS LOADED GAME"), "log():demo: restored 1 demo_room"}))
        << joined(log);
    // Asked from queued calls: no "NOT enabled" message.
    EXPECT_EQ(countStartingWith(log, "Load NOT enabled"), 0u);
    EXPECT_EQ(countStartingWith(log, "Load SAVED GAME NOT enabled"), 0u);
    const std::vector<uint8_t> saved = fileBytes(slot);
    ASSERT_GT(saved.size(), 1024u);
    const std::string dump = "'" QM_BINARY_DIR "/bin/qm-savedump' '" + slot + "' > '" + run.native("dump.txt") + "'";
    EXPECT_EQ(std::system(dump.c_str()), 0) << dump;

    // The first run's log goes, so that the second is waited for by its own.
    std::filesystem::remove(run.logPath());
    run.setEnvironment("QM_FAULT_FILE_WRITE=slot1:1100");
    exit = run.runUntilLogged(kDone, kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    log = run.logMessages();
    EXPECT_TRUE(contains(log, "log():demo: save false")) << joined(log);
    EXPECT_EQ(countStartingWith(log, "Can't save game data to file ["), 1u) << joined(log);
    EXPECT_TRUE(contains(log, "log():demo: restored 1 demo_room")) << joined(log);
    const std::vector<uint8_t> after = fileBytes(slot);
    EXPECT_TRUE(after == saved) << "size " << after.size() << " was " << saved.size() << " first difference at "
                                << (std::mismatch(after.begin(), after.end(), saved.begin(), saved.end()).first -
                                    after.begin());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(saves))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"slot1.jpg"});
}

} // namespace
} // namespace qm::test
