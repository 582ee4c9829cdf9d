// The real program with scripted input: the cursor moves onto a screen hotspot made by
// qm-mkdata, the world's layer handlers fire, and the click's quest action opens the door.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 90s;

// Screen "main": the door's hotspot around cell (125, 80), where the cursor lands at
// (500, 320); the lamp's covers the whole screen at a lower order.
const char* const kActions = "screen main\n"
                             "grid door\norder 5\nhelp.x 500\nhelp.y 300\ncolor.r 1\ncolor.g 0\ncolor.b 0\nflags 0\n"
                             "rect 120 75 130 85\n"
                             "grid lamp\norder 1\nhelp.x 0\nhelp.y 0\ncolor.r 0\ncolor.g 1\ncolor.b 0\nflags 0\n"
                             "rect 0 0 255 191\n";

const char* const kQuest = "quest hall\n"
                           "event start\n"
                           "  call lock\n"
                           "object door\n"
                           "  action use=locked\n"
                           "    case unlocked\n"
                           "      rule\n"
                           "      call open\n";

// The lamp is never switched on: its value stays new (-1), so only the door answers.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('actions: load ' .. tostring(game:load('hall')))
  log('actions: none ' .. world:getActionLayer() .. ' [' .. world:getActionName() .. '] ' .. world:getActionModel())
  actions.screen = 'main'
  log('actions: screen ' .. actions.screen .. ' ' .. actions:screen_count() .. ' ' .. actions:layer_count())
  quest:begin('hall')
  quest:event('start')
  quest:run()
  world:setEvent(onActionLayerOver, 'onLayerOver')
  world:setEvent(onActionLayerOut, 'onLayerOut')
  input.button.onAction = 'onClick'
  world.camera = World.DialogCursor
end
function quest_lock()
  quest:setMode('hall', 'door', 'locked')
  quest:setAction('hall', 'door', 0)
  quest:run()
end
function quest_open()
  quest:setMode('hall', 'door', 'open')
  quest:run()
end
function onLayerOver(w)
  log('actions: over ' .. w:getActionLayer() .. ' test ' .. actions:test())
end
function onLayerOut(w)
  log('actions: out ' .. w:getActionLayer() .. ' test ' .. actions:test() .. ' door ' .. quest:getMode('hall', 'door'))
  world:quitGame()
end
function onClick()
  if world:getActionLayer() == 'door' then
    quest:action('door', 'use')
    quest:run()
    log('actions: click door ' .. quest:getMode('hall', 'door'))
  end
  return true
end
)";

// From (100, 100) the cursor moves 0.8 a device unit: onto (500, 320), then back.
const char* const kInput = "20 mouse move 500 275\n"
                           "30 mouse button 0 down\n"
                           "34 mouse button 0 up\n"
                           "50 mouse move -500 -275\n";

TEST(ScreenActionProgram, TheCursorOverAHotspotFiresTheWorldHandlers)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "hall", kScript));
    ASSERT_TRUE(writer.add({".ms4", "", "hall", fileBytes(run.makeData("scene", "ms4", "hall", "name hall\n"))}));
    ASSERT_TRUE(writer.add({".as", "", "hall", fileBytes(run.makeData("actions", "as", "hall", kActions))}));
    ASSERT_TRUE(writer.add({".quest", "", "hall", fileBytes(run.makeData("quest", "quest", "hall", kQuest))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "hall"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    run.write("input.txt", kInput);
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");

    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():actions: load true", "log():actions: none none [] none",
                              "log():actions: screen main 1 2", "log():actions: over door test 1",
                              "log():actions: click door open", "log():actions: out none test 0 door open",
                              "Called exit from script"}))
        << joined(log);
}

// The demo room's screen "main" survives the demo's save and restore with its three hotspots.
TEST(ScreenActionProgram, TheDemoRoomListsItsHotspots)
{
    ProgramRun run;
    run.install(true);
    run.write("bin/game.ini", "[game]\nid = quenmire_demo\nlang = en\nmin_simulation_fps = 60\ndemo = yes\n");
    // The demo's own flow runs on the machine's clock and SDL's sound output.
    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut;
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():demo: hotspots main 3 door door none", "log():demo: restored 1 demo_room"}))
        << joined(log);
    EXPECT_FALSE(contains(log, "Current selected screen is invalid: Maybe screens structure changed?")) << joined(log);
}

} // namespace
} // namespace qm::test
