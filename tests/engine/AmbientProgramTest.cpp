// The real program plays a scene's ambient sounds by the zone its camera stands in: the globals
// name a zone's sounds, the waypoints hold the zone volume, and the camera leaving the zone
// fades its sound out and the default zone's in.
#include "ProgramRun.h"

#include "core/stream/MemoryStream.h"
#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose_Camera.h"
#include "scene/waypoint/KzPose_Volume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// The script waits at most about ten seconds at each of its two places and then logs what it
// finds, so it reaches its last call well within this limit.
constexpr auto kTimeout = 60s;

// Each place is looked at every quarter second until its sounds settle (at most 10 s), so that
// a loaded machine only makes the run longer.
const char* const kScript = R"(
function system_reset() end
function playing(channel, name)
  return soundManager:test(channel, 'auto#amb@snd=' .. name)
end
function ambient(where)
  log('ambient: ' .. where .. ' hum ' .. tostring(playing(SoundManager.Ambient, 'hum')) ..
      ' theme ' .. tostring(playing(SoundManager.Music, 'theme')))
end
function game_start()
  log('ambient: load ' .. tostring(game:load('yard')))
  world.camera = 0 -- the free camera stands in the hall
  TRIES = 0
  local t = timersAPI:getGlobal():create('look', 0.25); t:setEvent(6, 'look'); t.loop = true
end
function look(timer)
  if DONE then return end
  TRIES = TRIES + 1
  local hum = playing(SoundManager.Ambient, 'hum')
  local theme = playing(SoundManager.Music, 'theme')
  if not LEFT then
    if (hum and not theme) or TRIES > 40 then
      ambient('hall')
      log('ambient: eye ' .. tostring(world:setCameraPose('eye', 0)))
      world.camera = 4
      LEFT = true
      TRIES = 0
    end
  elseif (theme and not hum) or TRIES > 40 then
    ambient('outside')
    DONE = true
    call('ambient_done') -- its error message flushes the log
  end
end
)";

// The hall's sound and the default zone's, on their channels.
const char* const kGlobals = R"(system {
    game_name = "ambient"
}
sounds {
    ambient {
        3d {
            ambient_yard {
                hall {
                    default = "hum"
                }
                default {
                    default = "music:theme"
                }
            }
        }
    }
}
)";

// Builds the scene's waypoint text: the volume that bounds the hall's sound and the camera
// waypoint outside it.
std::string waypointText()
{
    KzPose_Volume hall;
    hall.name = "sound:hall";
    hall.pose.translation = {0, -1, 0};
    // The corners go round a square of 20 by 20 about the origin, which holds the free camera's
    // starting place.
    hall.points = {{-10, -1, -10}, {10, -1, -10}, {10, -1, 10}, {-10, -1, 10}};
    KzPose_Camera eye;
    eye.name = "eye";
    // The hall ends at x 10, so a camera at x 50 is well outside it and the default zone takes
    // over.
    eye.pose.translation = {50, 1, 0};
    MemoryStream text;
    KzPose::writeText(text, hall);
    KzPose::writeText(text, eye);
    // The size is passed along because the stream's bytes need not end with a null.
    return {reinterpret_cast<const char*>(text.data()), size_t(text.size())};
}

// Builds a whole package around one scene, runs the program on it and judges the result from the
// log alone. Both sounds use the same tone file; the script tells them apart by name and channel,
// so what they sound like doesn't matter.
TEST(ProgramAmbient, TheZoneSoundsFollowTheCamera)
{
    ProgramRun run;
    run.install(true);
    run.write("src/globals.vars", kGlobals);
    const std::string globals = run.native("src/globals.ptxt4");
    // The globals are written as text and turned into their packed form by the tool, which has to
    // finish before fileBytes reads the result below. The quotes keep paths with spaces whole in
    // the shell, and the tool's output is dropped, so the exit status is the one sign of failure.
    const std::string command = "'" QM_BINARY_DIR "/bin/qm-varc' '" + run.native("src/globals.vars") + "' '" +
                                globals + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    PackageWriter writer(0, 0);
    // strlen leaves out the terminating null, so the packed script holds just its source text.
    ASSERT_TRUE(writer.add({".lua", "", "ambient", std::vector<uint8_t>(kScript, kScript + std::strlen(kScript))}));
    ASSERT_TRUE(writer.add({".ptxt4", "var", "globals", fileBytes(globals)}));
    ASSERT_TRUE(writer.add({".ptxt4", "loc", "locale", builtFile("demo/text/locale.ptxt4")}));
    ASSERT_TRUE(writer.add({".ms4", "", "yard", fileBytes(run.makeData("scene", "ms4", "yard", "name yard\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.add({".wp", "", "yard", fileBytes(run.makeData("wp", "wp", "yard", waypointText()))}));
    ASSERT_TRUE(writer.add({".ogg", "ambient", "hum", builtFile("demo/sounds/tone.ogg")}));
    ASSERT_TRUE(writer.add({".ogg", "music", "theme", builtFile("demo/sounds/tone.ogg")}));
    // The package has to be on disk before the program starts, since the program loads the script
    // and the scene from it.
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    // The script's last act is a call to a function that doesn't exist; the message this logs is
    // the signal that the run is over.
    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [ambient_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    const std::string text = joined(log);
    // When a sound never settles, the script still logs the state it found after its last try. A
    // fault in the zones therefore shows up here as a wrong true or false, with the whole log
    // printed, and not as a timeout.
    EXPECT_TRUE(inOrder(log, {"log():ambient: load true", "log():ambient: hall hum true theme false",
                              "log():ambient: eye true", "log():ambient: outside hum false theme true"}))
        << text;
}

} // namespace
} // namespace qm::test
