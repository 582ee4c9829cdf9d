// The real program makes the lights of a scene made by qm-mkdata, lets scripts (through the
// probe program's light lookup, as "world.light" is the light-mode property) hide and
// show them, and keeps them and the camera's visibility records across a save and a load;
// a script that kept a light from before the load is refused.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

const char* const kScript = R"(
function system_reset() end
function game_start()
  log('lights: load ' .. tostring(game:load('keep')))
  local torch = probe:light('keep.torch')
  log('lights: class ' .. torch:classof())
  torch:hide()
  torch:show()
  KEPT = torch
  log('lights: saved ' .. tostring(probe:save() > 0))
  local d = timersAPI:getGlobal():create('driver', 0.3); d:setEvent(6, 'drive')
end
function drive(timer)
  if LOADED then return end
  LOADED = true
  log('lights: loaded ' .. tostring(probe:load() > 0))
  log('lights: after load ' .. probe:light('keep.torch'):classof())
  log('lights: kept ' .. tostring(KEPT:hide()))
  call('lights_done')
end
)";

TEST(SceneLightsProgram, ScriptsHideAndShowSceneLightsThatSurviveASaveAndALoad)
{
    ProgramRun run;
    run.install(true, "quenmire_probe");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "lights", kScript));
    const std::string keep = "name keep\nlight point torch 2 0 1 0 colour 1 0.5 0\n"
                             "area hall box 0 0 0 5 5 5\narea cellar box 10 0 0 5 5 5\n"
                             "portal arch hall cellar 5 0 0 0.1 2 2 door gate\n";
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "keep", keep));
    ASSERT_TRUE(run.addData(writer, "sky", "sky", "keep", "[day]\n(clear)\nskycolor 128 128 255\n"));
    ASSERT_TRUE(run.addData(writer, "lightset", "ls", "keep_default", "exterior\n diffuse 255 128 0\n"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [lights_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    const std::string text = joined(log);
    EXPECT_TRUE(inOrder(log, {"Scene lights created", "log():lights: load true", "log():lights: class Light",
                              "log():lights: saved true", "log():lights: loaded true",
                              "log():lights: after load Light", "Light: object was released",
                              "log():lights: kept nil"}))
        << text;
    EXPECT_EQ(text.find("for loading"), std::string::npos) << text;
}

} // namespace
} // namespace qm::test
