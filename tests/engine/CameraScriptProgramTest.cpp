// The real program plays camera commands from a script: game:camera compiles the text,
// the camera mode reads Player while the shots play and the previous mode resumes after
// the blend and hold.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Slow under load: the shots and timers run on the game's own clocks.
constexpr auto kTimeout = 150s;

// Sends an empty text, a broken one and a valid pair of shots to game:camera; the first two must
// be refused without disturbing the mode. The first timer fires after one second, while the shots
// still play, and the second six seconds later, when the previous mode must be back.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('shots: load ' .. tostring(game:load('yard')))
  world.camera = 1
  log('shots: empty ' .. tostring(game:camera('')))
  log('shots: broken ' .. tostring(game:camera('1 [2 current *')))
  log('shots: play ' .. tostring(game:camera('0.5 [2 current r 30] b0.5 [2 .current z 100]')))
  local t = timersAPI:getGlobal():create('during', 1.0); t:setEvent(6, 'during')
end
function during(timer)
  log('shots: during mode ' .. world.camera)
  local t = timersAPI:getGlobal():create('after', 6.0); t:setEvent(6, 'after')
end
function after(timer)
  log('shots: after')
  call('shots_done') -- its error message flushes the log
end
)";

TEST(CameraScriptProgram, ScriptedShotsPlayAndThePreviousModeResumes)
{
    ProgramRun run;
    run.install(true);
    const std::vector<uint8_t> ini = fileBytes(run.native("bin/game.ini"));
    // Turns on the camera log, which the mode change lines expected below rely on, and keeps the
    // installed settings before it.
    run.write("bin/game.ini", std::string(ini.begin(), ini.end()) + "\n[debug]\ncamera_log = on\n");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "shots", kScript));
    ASSERT_TRUE(writer.add({".ms4", "", "yard", fileBytes(run.makeData("scene", "ms4", "yard", "name yard\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [shots_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    const std::string text = joined(log);
    // The caret line points at the star, the fourteenth character of the broken text, where the
    // closing bracket was expected. While the shots play, world.camera still reads 1, the mode the
    // script chose, although the camera is in Player; the later line naming Game twice shows that
    // mode taking over again.
    EXPECT_TRUE(inOrder(log, {"log():shots: load true",
                              "Set camera mode to [Game]. Now camera in [Game]",
                              "Expected commands for camera. Found empty string",
                              "log():shots: empty false",
                              "Unexpected EOL",
                              "1 [2 current *",
                              "             ^",
                              "Expected end of camera position word '['",
                              "log():shots: broken false",
                              "Set camera mode to [Game]. Now camera in [Player]",
                              "log():shots: play true",
                              "log():shots: during mode 1",
                              "Set camera mode to [Game]. Now camera in [Game]",
                              "log():shots: after"}))
        << text;
    // Two shots are played, yet Player is entered once: the second shot continues the same
    // playback.
    EXPECT_EQ(countStartingWith(log, "Set camera mode to [Game]. Now camera in [Player]"), 1u) << text;
    // The blend between the two shots must go through without the blender reporting a bad state.
    EXPECT_EQ(countStartingWith(log, "INVALID CAMERA BLENDER STATE"), 0u) << text;
}

} // namespace
} // namespace qm::test
