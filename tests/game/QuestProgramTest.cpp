// The real program runs a quest made by qm-mkdata: an event locks the door, an action on it
// with the right mode unlocks it, and a save and restore bring back the quest, its values
// and its pending call. The demo's own quest opens its door by a click on the door's hotspot.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 90s;

const char* const kQuest = "quest door\n"
                           "event start\n"
                           "  call lock\n"
                           "object door1\n"
                           "  action use=locked\n"
                           "    case withKey\n"
                           "      rule\n"
                           "        if hasKey\n"
                           "      call unlock|key\n"
                           "  action use=open\n"
                           "    case enter\n"
                           "      rule\n"
                           "      call enter\n";

const char* const kScript = R"(
function system_reset() end
function quest_lock()
  quest:setMode('door', 'door1', 'locked')
  quest:setState('door', 'door1', 1)
  log('quest: locked')
  quest:run()
end
function quest_hasKey() return true end
function quest_unlock()
  quest:setMode('door', 'door1', 'open')
  quest:setState('door', 'door1', 2)
  log('quest: unlocked ' .. quest:object() .. ' with ' .. quest:arg1())
  quest:run()
end
function describe()
  return quest:name() .. ' ' .. quest:getMode('door', 'door1') .. ' ' .. quest:getState('door', 'door1')
      .. ' ' .. tostring(quest:test())
end
function game_start()
  log('quest: load ' .. tostring(game:load('yard')))
  sendEvent('play_quest')
end
function play_quest()
  log('quest: begin ' .. tostring(quest:begin('door')))
  quest:event('start')
  quest:run()
  quest:action('door1', 'use')
  quest:run()
  quest:push('later', 'x', 'y')
  log('quest: before ' .. describe())
  log('quest: save ' .. tostring(game:save('qslot')))
  quest:setState('door', 'door1', 99)
  quest:setMode('door', 'door1', 'broken')
  quest:begin('none')
  sendEvent('restore_quest')
end
function restore_quest()
  game:restore('qslot')
  log('quest: restored ' .. game:state() .. ' ' .. describe())
  world:quitGame()
end
)";

TEST(QuestProgram, AQuestAdvancesAndSurvivesASaveAndRestore)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "quests", kScript));
    const char* shape = "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n";
    ASSERT_TRUE(writer.add({".mh4", "", "chest", fileBytes(run.makeData("model", "mh4", "chest", shape))}));
    ASSERT_TRUE(writer.add({".mkz", "", "chest", fileBytes(run.native("src/chest.mkz"))}));
    ASSERT_TRUE(writer.add(
        {".ms4", "", "yard", fileBytes(run.makeData("scene", "ms4", "yard", "name yard\nobject door1 chest 0 0 0\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.add({".quest", "", "door", fileBytes(run.makeData("quest", "quest", "door", kQuest))}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():quest: load true", "log():quest: begin true", "log():quest: locked",
                              "log():quest: unlocked door1 with key", "log():quest: before door open 2 false",
                              "log():quest: save true", "Can't create quest context with name [none]: NOT found",
                              "log():quest: restored 1 door open 2 false", "Called exit from script"}))
        << joined(log);
}

// The demo as played: its quest starts on its event and locks the door, the save and the
// restore keep the door's values (its hotspot answers only because its action value came
// back), and a click on the door's hotspot, scripted input, opens it. Every 20 frames the
// cursor is pushed to the corner and moved to (480, 400) on the door, and clicked; the clicks
// answer once the camera program saved with the game has ended. A frame is slow under the
// sanitizers on a loaded machine: the run gets more time than the others.
TEST(QuestProgram, TheDemoQuestAdvancesByAClickOnTheDoorAfterARestore)
{
    ProgramRun run;
    run.install(true);
    run.write("bin/game.ini", "[game]\nid = quenmire_demo\nlang = en\nmin_simulation_fps = 60\ndemo = yes\n");
    std::string input;
    for (int frame = 10; frame < 1000; frame += 20) {
        input += std::to_string(frame) + " mouse move -999 -999\n" + std::to_string(frame + 1) + " mouse move -999 -999\n";
        input += std::to_string(frame + 2) + " mouse move 600 500\n";
        input += std::to_string(frame + 4) + " mouse button 0 down\n" + std::to_string(frame + 6) + " mouse button 0 up\n";
    }
    run.write("input.txt", input);
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");

    const ProgramExit exit = run.run(4 * kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():demo: quest true", "log():demo: door locked", "log():demo: save true",
                              "log():demo: restored 1 demo_room", "log():demo: quest values demo_quest door locked 1 0",
                              "log():demo: hotspot door", "log():demo: click door",
                              "log():demo: door opened with the key", "log():demo: door open",
                              "log():demo: hero entered door (1 inside)"}))
        << joined(log);
    EXPECT_FALSE(contains(log, "log():demo: no click on the door")) << joined(log);
}

} // namespace
} // namespace qm::test
