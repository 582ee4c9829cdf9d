// The real program loads scenes made by qm-mkdata from a script's game:load: the scene's
// timers run and its sounds and state survive a save and a load (the probe program saves
// and loads the engine state); the three creation failures show their messages.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

const char* const kScript = R"(
function system_reset() end
function onTick(timer)
  if LOADED and not AFTER then AFTER = true; log('scene: tick after load') end
  if not FIRST then
    FIRST = true; log('scene: tick')
    -- the load waits for the first tick, however slow the first frames are
    local d = timersAPI:getGlobal():create('driver', 0.3); d:setEvent(6, 'drive')
  end
end
function onBellStop(sound)
  log('scene: bell stopped ' .. tostring(LOADED))
  if LOADED and not FINISHING then
    FINISHING = true
    local t = timersAPI:getGlobal():create('finish', 0.1); t:setEvent(6, 'finish')
  end
end
function game_start()
  log('scene: no scene ' .. world.weather .. ' ' .. tostring(world:setLightSet('town_default', 0)))
  log('scene: load ' .. tostring(game:load('town')) .. ' ' .. game.scene .. ' ' .. game:state())
  log('scene: again ' .. tostring(game:load('town')) .. ' ' .. game:state())
  world.weather = World.Fog
  log('scene: world ' .. world.weather .. ' ' .. tostring(world:setLightSet('town_default', 5)) .. ' '
      .. tostring(world:object('nobody')) .. ' ' .. tostring(world:build_rain()))
  local t = timersAPI:get():create('tick', 0.2); t:setEvent(6, 'onTick')
  local bell = soundManager:create(SoundManager.Effect, 'bell', 'tone')
  bell:setEvent(14, 'onBellStop')
  log('scene: bell ' .. tostring(bell:play()))
  log('scene: saved ' .. tostring(probe:save() > 0))
end
function drive(timer)
  if LOADED then return end
  LOADED = true
  log('scene: loaded ' .. tostring(probe:load() > 0) .. ' ' .. game.scene)
  log('scene: bell after load ' .. tostring(soundManager:get(SoundManager.Effect, 'bell') ~= nil))
end
function finish(timer)
  if DONE then return end
  DONE = true
  log('scene: from timer ' .. tostring(game:load('nosky')) .. ' ' .. game.scene)
  sendEvent('finishLoads')
end
function finishLoads()
  log('scene: nosky ' .. tostring(game:load('nosky')))
  log('scene: dark ' .. tostring(game:load('dark')))
  log('scene: town still current ' .. tostring(soundManager:get(SoundManager.Effect, 'bell') ~= nil))
  log('scene: ghost ' .. tostring(game:load('ghost')) .. ' ' .. game.scene)
  call('scene_done') -- its error message flushes the log
end
)";

// The messages from the first scene load on, one a line, for failure output.
std::string sceneMessages(const std::vector<std::string>& log)
{
    std::string text;
    bool started = false;
    for (const std::string& line : log) {
        started = started || line.find("load scene") != std::string::npos;
        if (started)
            text += line + "\n";
    }
    return text;
}

class SceneLoadProgram : public ::testing::Test {
protected:
    ProgramRun run;
};

TEST_F(SceneLoadProgram, ScriptsLoadScenesWhoseTimersSoundsAndStateSurviveASaveAndALoad)
{
    run.install(true, "quenmire_probe");
    const std::string sky = "[day]\n(clear)\nskycolor 128 128 255\n";
    const std::string light = "exterior\n diffuse 255 128 0\n";
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "scene", kScript));
    ASSERT_TRUE(writer.add({".ogg", "effect", "tone", builtFile("demo/sounds/tone.ogg")}));
    // town has everything; nosky lacks its sky; dark lacks its default light set; ghost
    // lacks its scene data.
    for (const char* name : {"town", "nosky", "dark"})
        ASSERT_TRUE(run.addData(writer, "scene", "ms4", name, std::string("name ") + name + "\n"));
    for (const char* name : {"town", "dark", "ghost"})
        ASSERT_TRUE(run.addData(writer, "sky", "sky", name, sky));
    for (const char* name : {"town_default", "nosky_default", "ghost_default"})
        ASSERT_TRUE(run.addData(writer, "lightset", "ls", name, light));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [scene_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    const std::string dashes(107, '-');
    EXPECT_TRUE(inOrder(log, {"Can't set scene lightset: Create scene first", "log():scene: no scene 0 false",
                              dashes, "Start to load scene [town]", dashes, "Success load scene [town]",
                              "log():scene: load true town 1", "Can't load scene [town]: Already loaded",
                              "Can't load scene [town]", "log():scene: again false 0", "Can't find game object with name [nobody]",
                              "Can't generate rain map [town]: Create rain map setup file first",
                              "Fail to generate rain map", "log():scene: world 3 true nil false", "log():scene: bell true",
                              "log():scene: saved true", "log():scene: tick", "log():scene: loaded true town",
                              "log():scene: bell after load true", "log():scene: tick after load",
                              "log():scene: bell stopped true"}))
        << sceneMessages(log);
    // A timer's handler runs while the timers are walked: its load is refused; a queued call's runs.
    EXPECT_TRUE(inOrder(log, {"log():scene: bell stopped true",
                              "Load NOT enabled from this execution point (called from SCENE object event handler), "
                              "use delayed call instead)",
                              "Can't load scene [nosky]", "log():scene: from timer false town",
                              "Start to load scene [nosky]"}))
        << sceneMessages(log);
    EXPECT_TRUE(inOrder(log, {"Start to load scene [nosky]", "sky data[nosky]: KzSky [nosky] resource is invalid",
                              "Required sky settings sky for scene [nosky]", "Can't create new scene [nosky]",
                              "log():scene: nosky false", "Start to load scene [dark]",
                              "--------------------- CRITICAL -----------------", "Required default lightset [dark_default]",
                              "Can't initialize scene [dark]: light sets not initialized",
                              "log():scene: dark false", "log():scene: town still current true",
                              "Can't find resource for scene [ghost]. Create debug scene",
                              "Success load scene [ghost]", "log():scene: ghost true ghost"}))
        << sceneMessages(log);
}

// A scene made of a sky and a light set alone (no scene data, waypoints or physics) loads as
// a debug scene, and the game can leave it and come back; a load that fails leaves game.scene
// naming the scene that stays current.
TEST_F(SceneLoadProgram, ASceneOfASkyAndALightSetAloneCanBeLeft)
{
    run.install(true);
    const std::string script = "function system_reset() end\n"
                               "function game_start() sendEvent('leave') end\n"
                               "function go(name) log('leave: ' .. name .. ' ' .. tostring(game:load(name)) .. ' '"
                               " .. game.scene) end\n"
                               "function leave()\n"
                               "  for _, name in ipairs({'hall', 'town', 'hall', 'nosky', 'dark', 'town'}) do go(name) end\n"
                               "  call('leave_done')\n"
                               "end\n";
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "scene", script));
    for (const char* name : {"town", "nosky", "dark"})
        ASSERT_TRUE(run.addData(writer, "scene", "ms4", name, std::string("name ") + name + "\n"));
    for (const char* name : {"town", "hall"})
        ASSERT_TRUE(run.addSceneLighting(writer, name));
    ASSERT_TRUE(run.addData(writer, "sky", "sky", "dark", "[day]\n(clear)\nskycolor 1 1 1\n"));
    ASSERT_TRUE(run.addData(writer, "lightset", "ls", "nosky_default", "exterior\n diffuse 255 128 0\n"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [leave_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"Can't find resource for scene [hall]. Create debug scene", "Success load scene [hall]",
                              "log():leave: hall true hall", "Success load scene [town]", "log():leave: town true town",
                              "Success load scene [hall]", "log():leave: hall true hall",
                              "Can't create new scene [nosky]", "log():leave: nosky false hall",
                              "Can't initialize scene [dark]: light sets not initialized", "log():leave: dark false hall",
                              "Success load scene [town]", "log():leave: town true town"}))
        << sceneMessages(log);
    EXPECT_EQ(countStartingWith(log, "Can't pop physics scene"), 0u) << sceneMessages(log);
}

// A scene's static collision model names a surface that has no ".mat" and a part without
// any surface: the program reports both by name while the scene loads.
TEST_F(SceneLoadProgram, StaticCollisionReportsMissingSurfacesByName)
{
    run.install(true);
    const std::string script = "function system_reset() end\n"
                               "function game_start()\n"
                               "  log('physics: load ' .. tostring(game:load('yard')))\n"
                               "  call('physics_done')\n"
                               "end\n";
    PackageWriter writer(0, 0);
    ASSERT_TRUE(writer.add({".lua", "", "scene", std::vector<uint8_t>(script.begin(), script.end())}));
    ASSERT_TRUE(writer.add({".ptxt4", "var", "globals", builtFile("demo/text/globals.ptxt4")}));
    ASSERT_TRUE(writer.add({".ptxt4", "loc", "locale", builtFile("demo/text/locale.ptxt4")}));
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard", "name yard\n"));
    ASSERT_TRUE(run.addData(writer, "sky", "sky", "yard", "[day]\n(clear)\nskycolor 128 128 255\n"));
    ASSERT_TRUE(run.addData(writer, "lightset", "ls", "yard_default", "exterior\n diffuse 255 128 0\n"));
    ASSERT_TRUE(run.addData(writer, "physics", "fh4", "yard",
                            "rigit mesh ground flags static material mud\n"
                            "vertex -10 0 -10\nvertex 10 0 -10\nvertex -10 0 10\nvertex 10 0 10\n"
                            "triangle 0 2 1\ntriangle 1 2 3\n"
                            "rigit box post 0.2 1 0.2 at 3 1 3 flags static\n"));
    ASSERT_TRUE(writer.add({".fkz", "", "yard", fileBytes(run.native("src/yard.fkz"))}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [physics_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"Start to load scene [yard]",
                              "Can't find physics surface with name [mud]. Create missed surface with default properties",
                              " Required physics material assign for rigit [default] in element [post] for physics model "
                              "[yard]. Now assigned 'default' physics material",
                              "Success load scene [yard]", "log():physics: load true"}))
        << sceneMessages(log);
}

} // namespace
} // namespace qm::test
