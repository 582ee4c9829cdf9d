// The real program in demo mode loads the demo room from a queued call behind its loading
// handlers, saves a slot, lists the saves and restores the slot; qm-savedump accepts the save.
// A second run with the write-fault switch on the slot fails its save and leaves the old
// file as it was, with no temporary beside it, and still restores it.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The demo in demo mode with a script of a second package, read after the demo's own: its
// functions replace the demo's of the same name.
void installDemoWith(ProgramRun& run, const std::string& name, const std::string& script)
{
    run.install(true);
    run.write("bin/game.ini", kDemoMode);
    PackageWriter writer(0, 1);
    ASSERT_TRUE(writer.add({".lua", "", name, std::vector<uint8_t>(script.begin(), script.end())}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo001.pak")));
}

// Restores queued one after another run in that order, each to its end before the next, and
// one of a broken save reads as failed whatever the others did.
const char* const kQueuedRestores = R"(
function demo_restore_slot()
  for i = 1, 5 do
    sendEvent('probe_restore', tostring(i), i == 3 and 'broken' or 'slot1')
  end
  sendEvent('probe_finish')
end
function probe_restore(i, name)
  log('probe: restore ' .. i .. ' begins')
  game:restore(name)
  log('probe: restore ' .. i .. ' ' .. name .. ' state ' .. game:state())
end
function probe_finish()
  call('demo_game_done')
end
)";

// A JPEG with the save's magic numbers around a packed block that is no zlib stream.
std::vector<uint8_t> brokenSave(ProgramRun& run)
{
    const std::string jpeg = run.native("broken-picture.jpg");
    const std::string command = "'" QM_BINARY_DIR "/bin/qm-image' jpeg '" + jpeg + "' 32 32 FF806040";
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<uint8_t> bytes = fileBytes(jpeg);
    const uint32_t size = uint32_t(bytes.size());
    auto u32 = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    constexpr uint32_t kMagic = 0x9A70DE04;
    constexpr uint32_t kStored = 2000;
    u32(kMagic);
    bytes.insert(bytes.end(), 8, 0); // header value 0
    bytes.push_back(1);              // zlib
    u32(kStored);
    u32(4000);
    bytes.insert(bytes.end(), kStored, 0x5A);
    u32(kMagic);
    u32(size);
    u32(kMagic);
    return bytes;
}

TEST(SaveGameProgram, QueuedRestoresRunInTurnAndABrokenOneFails)
{
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(installDemoWith(run, "zz_queued_restores", kQueuedRestores));
    const std::vector<uint8_t> broken = brokenSave(run);
    ASSERT_FALSE(broken.empty());
    run.write("data/Games/quenmire demo/save/broken.jpg", std::string(broken.begin(), broken.end()));

    const ProgramExit exit = run.runUntilLogged(kDone, kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    const std::vector<std::string> log = run.logMessages();
    std::vector<std::string> expected;
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        expected.push_back("log():probe: restore " + n + " begins");
        if (i == 3) {
            expected.push_back("Can't read save data");
            expected.push_back("log():probe: restore 3 broken state 0");
        } else {
            expected.push_back(gameLine("SUCCESS LOADED GAME"));
            expected.push_back("log():probe: restore " + n + " slot1 state 1");
        }
    }
    EXPECT_TRUE(inOrder(log, expected)) << joined(log);
    // Each restore ends before the next begins.
    std::vector<std::string> probes;
    for (const std::string& line : log)
        if (line.rfind("log():probe: restore ", 0) == 0)
            probes.push_back(line);
    ASSERT_EQ(probes.size(), 10u) << joined(log);
    for (size_t i = 0; i < probes.size(); i += 2)
        EXPECT_EQ(probes[i].find(" begins"), probes[i].size() - 7) << joined(probes);
    EXPECT_EQ(countStartingWith(log, "Load SAVED GAME NOT enabled"), 0u) << joined(log);
    // The broken save leaves the running game as it was.
    EXPECT_EQ(countStartingWith(log, "Can't find scene object"), 0u) << joined(log);
    EXPECT_EQ(countStartingWith(log, "Can't pop scene data"), 0u) << joined(log);
}

// Save names up to the longest whose file name fits one path component: two longer names that
// share their first 127 characters would otherwise write one file, listed under neither. A name
// with a character no file name holds is refused, not mapped onto another name's file.
const char* const kLongNames = R"(
function names_long(tail) return string.rep('a', 127) .. tail end
function demo_restore_slot()
  input.cursor:set(11, 11); log('names: first ' .. tostring(game:save(names_long('x'))))
  input.cursor:set(22, 22); log('names: second ' .. tostring(game:save(names_long('y'))))
  input.cursor:set(33, 33); log('names: fits ' .. tostring(game:save(string.rep('c', 123))))
  log('names: marks ' .. tostring(game:save('a?b')) .. ' ' .. tostring(game:save('a*b')) .. ' '
      .. tostring(game:save('a\tb')) .. ' ' .. tostring(game:save('slot1\0x')))
  log('names: in the way ' .. tostring(game:save('dirslot')))
  game:dir_build()
  local listed = {}
  for i = 0, game:dir_count() - 1 do listed[#listed + 1] = game:dir_name(i) end
  log('names: listed ' .. table.concat(listed, ' '))
  sendEvent('names_restore')
end
function names_restore()
  input.cursor:set(44, 44)
  game:restore(names_long('x'))
  log('names: first restored ' .. game:state() .. ' ' .. input.cursor.x)
  game:restore(string.rep('c', 123))
  log('names: fits restored ' .. game:state() .. ' ' .. input.cursor.x)
  call('demo_game_done')
end
)";

TEST(SaveGameProgram, ANameLongerThanItsFileNameHoldsIsRefused)
{
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(installDemoWith(run, "zz_long_names", kLongNames));
    // A folder where a save's file would go.
    std::filesystem::create_directories(run.native("data/Games/quenmire demo/save/dirslot.jpg"));

    const ProgramExit exit = run.runUntilLogged(kDone, kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    const std::vector<std::string> log = run.logMessages();
    const std::string fits(123, 'c');
    const std::string first = std::string(127, 'a') + "x";
    EXPECT_TRUE(inOrder(log, {"Can't use save name [" + first + "]: longer than 123 characters",
                              "log():names: first false", "log():names: second false", "log():names: fits true",
                              "Fail to create file [a?b]", "log():names: marks false false false false",
                              "log():names: in the way false",
                              "log():names: listed slot1 " + fits, "log():names: first restored 0 44",
                              "log():names: fits restored 1 33"}))
        << joined(log);
    // What stands in the save's way is named, and the folder is left as it was.
    const auto inTheWay = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("A folder stands where save file [") && line.ends_with("/dirslot.jpg] goes");
    });
    ASSERT_NE(inTheWay, log.end()) << joined(log);
    EXPECT_TRUE(std::next(inTheWay)->starts_with("Fail to create file [")) << joined(log);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(run.native("data/Games/quenmire demo/save")))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{fits + ".jpg", "dirslot.jpg", "slot1.jpg"}));
    EXPECT_TRUE(std::filesystem::is_directory(run.native("data/Games/quenmire demo/save/dirslot.jpg")));
}

} // namespace
} // namespace qm::test
