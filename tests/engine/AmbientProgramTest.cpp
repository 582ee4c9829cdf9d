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

constexpr auto kTimeout = 60s;

const char* const kScript = R"(
function system_reset() end
function ambient(where)
  log('ambient: ' .. where .. ' hum ' .. tostring(soundManager:test(SoundManager.Ambient, 'auto#amb@snd=hum')) ..
      ' theme ' .. tostring(soundManager:test(SoundManager.Music, 'auto#amb@snd=theme')))
end
function game_start()
  log('ambient: load ' .. tostring(game:load('yard')))
  world.camera = 0 -- the free camera stands in the hall; the default zone it saw first fades out
  local t = timersAPI:getGlobal():create('hall', 2.0); t:setEvent(6, 'inHall')
end
function inHall(timer)
  ambient('hall')
  log('ambient: eye ' .. tostring(world:setCameraPose('eye', 0)))
  world.camera = 4
  local t = timersAPI:getGlobal():create('outside', 2.5); t:setEvent(6, 'outside')
end
function outside(timer)
  ambient('outside')
  call('ambient_done') -- its error message flushes the log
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

std::string waypointText()
{
    KzPose_Volume hall;
    hall.name = "sound:hall";
    hall.pose.translation = {0, -1, 0};
    hall.points = {{-10, -1, -10}, {10, -1, -10}, {10, -1, 10}, {-10, -1, 10}};
    KzPose_Camera eye;
    eye.name = "eye";
    eye.pose.translation = {50, 1, 0};
    MemoryStream text;
    KzPose::writeText(text, hall);
    KzPose::writeText(text, eye);
    return {reinterpret_cast<const char*>(text.data()), size_t(text.size())};
}

TEST(ProgramAmbient, TheZoneSoundsFollowTheCamera)
{
    ProgramRun run;
    run.install(true);
    run.write("src/globals.vars", kGlobals);
    const std::string globals = run.native("src/globals.ptxt4");
    const std::string command = "'" QM_BINARY_DIR "/bin/qm-varc' '" + run.native("src/globals.vars") + "' '" +
                                globals + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    PackageWriter writer(0, 0);
    ASSERT_TRUE(writer.add({".lua", "", "ambient", std::vector<uint8_t>(kScript, kScript + std::strlen(kScript))}));
    ASSERT_TRUE(writer.add({".ptxt4", "var", "globals", fileBytes(globals)}));
    ASSERT_TRUE(writer.add({".ptxt4", "loc", "locale", builtFile("demo/text/locale.ptxt4")}));
    ASSERT_TRUE(writer.add({".ms4", "", "yard", fileBytes(run.makeData("scene", "ms4", "yard", "name yard\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.add({".wp", "", "yard", fileBytes(run.makeData("wp", "wp", "yard", waypointText()))}));
    ASSERT_TRUE(writer.add({".ogg", "ambient", "hum", builtFile("demo/sounds/tone.ogg")}));
    ASSERT_TRUE(writer.add({".ogg", "music", "theme", builtFile("demo/sounds/tone.ogg")}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [ambient_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    std::string text;
    for (const std::string& line : log)
        text += line + "\n";
    EXPECT_TRUE(inOrder(log, {"log():ambient: load true", "log():ambient: hall hum true theme false",
                              "log():ambient: eye true", "log():ambient: outside hum false theme true"}))
        << text;
}

} // namespace
} // namespace qm::test
