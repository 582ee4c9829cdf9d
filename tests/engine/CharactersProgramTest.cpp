// The real program walks a character from a script: it turns, walks a qm-mkdata walk grid by
// its walk animation's root motion to an aim waypoint, turns to its facing, opens and posts
// the three controller events; a model without physics loses its controller on its first
// step; a boat sent to its waypoint drives there over the frictionless water and reports.
// The main character steps by the keys of a played input file with the eye on it, and, the
// eye inside it, walks a route of several walk cycles to its waypoint.
#include "ProgramRun.h"

#include "core/stream/MemoryStream.h"
#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 120s;

const char* const kScript = R"(
function system_reset() end
function game_start()
  log('chr: load ' .. tostring(game:load('yard')))
  local hero = world:object('hero')
  log('chr: add ' .. tostring(hero:add_control('character')))
  local c = hero:control()
  log('chr: go ' .. tostring(c:go2waypoint('{door==open}')))
  log('chr: events ' .. tostring(c:setEvent('onbeforemovedone', 'before')) .. ' '
      .. tostring(c:setEvent('onactiondone', 'acted')) .. ' ' .. tostring(c:setEvent('onmovedone', 'moved')))
  local crate = world:object('crate')
  crate:add_control('character')
  KEPT = crate:control()
  log('chr: crate go ' .. tostring(KEPT:go2waypoint('by_crate')))
  local skiff = world:object('skiff')
  log('chr: boat ' .. tostring(skiff:add_control('boat')))
  local boat = skiff:control()
  log('chr: boat go ' .. tostring(boat:go2waypoint('mooring')) .. ' ' .. tostring(boat:setCharacterSpeed(0, 6))
      .. ' ' .. tostring(boat:setEvent('onmovedone', 'moored')))
end
function before(m) log('chr: before ' .. m) end
function acted(m, t, a) log('chr: acted ' .. m .. ' ' .. t .. ' ' .. a) end
function moved(m)
  log('chr: moved ' .. m .. ' at ' .. probe:physics(m) .. ' action ' .. world:object(m):control():getState('action'))
  log('chr: crate kept ' .. tostring(KEPT:isRun()) .. ' ' .. tostring(world:object('crate'):control()))
  local boat = world:object('skiff'):control()
  log('chr: boat ' .. boat:getState('movement') .. ' ' .. boat:getState('direction') .. ' ' .. tostring(boat:isRun()))
  finished()
end
function moored(m)
  log('chr: moored ' .. m .. ' at ' .. probe:physics(m) .. ' ' .. world:object(m):control():getState('movement')
      .. ' ' .. world:object(m):control():getState('direction'))
  finished()
end
DONE = 0
function finished()
  DONE = DONE + 1
  if DONE == 2 then call('chr_done') end
end
)";

// The main character in the Game mode: the forward key held steps it in first person, the
// eye stands on it at its eye height.
const char* const kKeysScript = R"(
function system_reset() end
function game_start()
  log('fps: load ' .. tostring(game:load('yard')))
  log('fps: add ' .. tostring(world:object('hero'):add_control('character')))
  log('fps: main ' .. tostring(world:setMainCharacter('hero')))
  world.camera = 1
  TICKS = 0
  local t = timersAPI:getGlobal():create('tick', 0.5); t:setEvent(6, 'tick'); t.loop = true
end
function tick()
  TICKS = TICKS + 1
  log('fps: ' .. TICKS .. ' ' .. world:object('hero'):control():getState('direction') .. ' hero '
      .. probe:physics('hero') .. ' eye ' .. probe:cameraPosition())
  if TICKS == 14 then call('fps_done') end
end
)";

// The main character, sent along the grid eight units away outside the Game mode (whose
// first-person step would take its place): four plays of its looping walk carry it there in
// about four seconds; after ten the run gives up and reports where the hero stands.
// Lua that sends the hero to a waypoint (<tag>_go) and logs, as "<tag>: ...", where it
// arrives, or after ten seconds where it stands; then calls the missing <tag>_done.
std::string walkReport(const std::string& tag, const std::string& waypoint)
{
    return "function " + tag + "_go()\n"
           "  local c = world:object('hero'):control()\n"
           "  log('" + tag + ": go ' .. tostring(c:go2waypoint('" + waypoint +
           "')) .. ' ' .. tostring(c:setEvent('onmovedone', '" + tag + "_arrived')))\n"
           "  local t = timersAPI:getGlobal():create('" + tag + "_give_up', 10); t:setEvent(6, '" + tag + "_give_up')\n"
           "end\n"
           "function " + tag + "_arrived(m)\n"
           "  log('" + tag + ": arrived at ' .. probe:physics(m))\n"
           "  call('" + tag + "_done')\n"
           "end\n"
           "function " + tag + "_give_up()\n"
           "  local c = world:object('hero'):control()\n"
           "  log('" + tag + ": still ' .. c:getState('movement') .. ' ' .. c:getState('direction') .. ' at ' .. "
           "probe:physics('hero'))\n"
           "  call('" + tag + "_done')\n"
           "end\n";
}

const std::string kFarScript = R"(
function system_reset() end
function game_start()
  log('far: load ' .. tostring(game:load('yard')))
  log('far: add ' .. tostring(world:object('hero'):add_control('character')))
  log('far: main ' .. tostring(world:setMainCharacter('hero')))
  far_go()
end
)" + walkReport("far", "far_end");

// The demo with its door greeting started as the hero walks into the door's trigger, before
// it arrives: the dialog's animation stops the walk; afterwards the hero is sent away and
// must get there. Loaded after the demo's scripts, it replaces their trigger handler.
const std::string kGreetWhileWalking = R"(
function onDemoFlowTrigger(object, name)
  log('walk: ' .. object .. ' entered ' .. name)
  if name ~= 'trig_door' or GREETED then return end
  GREETED = true
  local dialog = dlg:createMain('demo.intro')
  dialog.onFinished = 'onWalkGreeted'
  log('walk: dialog ' .. tostring(dialog:play(1)))
end
function onWalkGreeted(name)
  log('walk: greeted')
  walk_go()
end
)" + walkReport("walk", "away");

// The root bone walks two units a second along its x (the model's facing).
std::string walkText()
{
    std::string text = "frames 26\nloop\ntrack root\n";
    for (int f = 0; f < 26; ++f)
        text += " key " + std::to_string(f * 0.08) + " 0 0\n";
    return text;
}

std::string stillText(int frames)
{
    std::string text = "frames " + std::to_string(frames) + "\ntrack root\n";
    for (int f = 0; f < frames; ++f)
        text += " key 0 0 0\n";
    return text;
}

std::string waypoint(const std::string& name, float x, float z, float fx, float fz)
{
    KzPose_Point point;
    point.name = name;
    point.pose.rotation.row[0] = {fx, 0.0f, fz};
    point.pose.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    point.pose.rotation.row[2] = {-fz, 0.0f, fx};
    point.pose.translation = {x, 0.0f, z};
    MemoryStream out;
    KzPose::writeText(out, point);
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
}

class CharactersProgram : public ::testing::Test {
protected:
    std::vector<uint8_t> make(const std::string& kind, const std::string& extension, const std::string& name,
                              const std::string& text)
    {
        return fileBytes(run.makeData(kind, extension, name, text));
    }
    void addModel(PackageWriter& writer, const std::string& name, const std::string& text)
    {
        const std::string header = run.makeData("model", "mh4", name, text);
        ASSERT_TRUE(writer.add({".mh4", "", name, fileBytes(header)}));
        ASSERT_TRUE(writer.add({".mkz", "", name, fileBytes(header.substr(0, header.size() - 3) + "mkz")}));
    }
    void addPhysics(PackageWriter& writer, const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(writer.add({".fh4", "", name, make("physics", "fh4", name, text)}));
        ASSERT_TRUE(writer.add({".fkz", "", name, fileBytes(run.native("src/" + name + ".fkz"))}));
    }
    // The model "person" walking by its root bone: idle while standing or turning, the looping
    // walk while walking or running, "open" for action 1; its controller capsule.
    void addWalker(PackageWriter& writer)
    {
        addModel(writer, "person",
                 "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n"
                 " bone root motion\n");
        ASSERT_TRUE(writer.add({".ani4", "", "walk", make("anim", "ani4", "walk", walkText())}));
        ASSERT_TRUE(writer.add({".ani4", "", "idle", make("anim", "ani4", "idle", stillText(26))}));
        ASSERT_TRUE(writer.add({".ani4", "", "open", make("anim", "ani4", "open", stillText(10))}));
        ASSERT_TRUE(writer.add({".adb", "", "person",
                                make("adb", "adb", "person",
                                     "name person\n"
                                     "rule 0 * 0,1 * 0 *\nitem idle 26 0.2 100\n"
                                     "rule 0 * 2,3 * 0 *\nitem walk 26 0.2 100 loop\n"
                                     "rule 0 * * * 1 *\nitem open 10 0.2 0.4\n")}));
        addPhysics(writer, "person", "rigit capsule body 1.2 0.3 group 2 material flesh flags controller\n");
    }

    ProgramRun run;
};

TEST_F(CharactersProgram, ACharacterWalksToItsWaypointOpensAndReportsAndABoatDrivesToItsMooring)
{
    run.install(true, "quenmire_probe");
    run.setEnvironment("QM_CLOCK=fixed:0.1");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "characters", kScript));
    addWalker(writer);
    addModel(writer, "chest", "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n"
                              " triangle 0 1 2\n");
    if (HasFatalFailure())
        return;
    // Stone up to z 7, a lake beyond: the boat floats on it without friction, slowed by its
    // damping, and its body carries the model.
    addPhysics(writer, "yard",
               "rigit mesh ground flags static material stone\n"
               "vertex -20 0 -20\nvertex 20 0 -20\nvertex -20 0 7\nvertex 20 0 7\n"
               "triangle 0 2 1\ntriangle 1 2 3\n"
               "rigit mesh lake flags static material water\n"
               "vertex -20 0 7\nvertex 20 0 7\nvertex -20 0 20\nvertex 20 0 20\n"
               "triangle 0 2 1\ntriangle 1 2 3\n");
    ASSERT_TRUE(writer.add({".mat", "", "water",
                            make("surface", "mat", "water",
                                 "[surface]\nname = water\ndynamicFriction = 0\nstaticFriction = 0\n"
                                 "Restitution = 0\nrestitution = min\nfriction = min\nSpring = false\n"
                                 "spring_spring = 0\nspring_damper = 0\nspring_value = 0\nAnysotropic = false\n"
                                 "dynamicFrictionV = 0\nstaticFrictionV = 0\n")}));
    addPhysics(writer, "boat",
               "rigit box hull 0.5 0.2 0.3 at 0 0.2 0 mass 1 material wood damping 0.9 0.9 flags modelLink\n");
    addModel(writer, "boat", "source 0 0 0\nelement hull\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n"
                             " triangle 0 1 2\n");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(writer.add({".wp", "", "yard",
                            make("wp", "wp", "yard",
                                 waypoint("aim_door1", 4.5f, 1.5f, 0.0f, 1.0f) + waypoint("by_crate", 9.5f, 6.5f, 1, 0) +
                                     waypoint("mooring", 6.5f, 8.5f, 1.0f, 0.0f))}));
    ASSERT_TRUE(writer.add({".ms4", "", "yard",
                            make("scene", "ms4", "yard",
                                 "name yard\nobject hero person 1.5 0 1.5\nobject crate chest 8.5 0 6.5\n"
                                 "object skiff boat 3.5 0 8.5\n")}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.add({".grid", "", "grid_yard", make("grid", "grid", "grid_yard", "lattice 12 10\ncell 1\n")}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [chr_done]", kTimeout);
    const std::vector<std::string> log = run.logMessages();
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << joined(log);
    EXPECT_EQ(exit.code, 0);
    EXPECT_TRUE(inOrder(log, {"log():chr: load true", "log():chr: add true", "log():chr: go true",
                              "log():chr: events true true true", "log():chr: crate go true",
                              "Set boat [skiff] speed [0] to [6.000000]", "log():chr: boat go true true true",
                              " Try to walk model [crate] without physics: Movement encoder failed",
                              "log():chr: before hero", "log():chr: acted hero {door} open"}))
        << joined(log);
    EXPECT_TRUE(inOrder(log, {"log():chr: acted hero {door} open", "Controller: object was released",
                              "log():chr: crate kept nil nil"}))
        << joined(log);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const std::string at = lineAfter(log, "log():chr: moved hero at ");
    ASSERT_EQ(std::sscanf(at.c_str(), "%f %f %f", &x, &y, &z), 3) << joined(log);
    EXPECT_NEAR(x, 4.5f, 0.2f) << at;
    EXPECT_NEAR(z, 1.5f, 0.2f) << at;
    EXPECT_NE(at.find("action none"), std::string::npos) << at;
    EXPECT_TRUE(contains(log, "log():chr: boat walk fw false")) << joined(log);
    // The boat stops driving within the close distance of its mooring and reports there.
    const std::string moored = lineAfter(log, "log():chr: moored skiff at ");
    ASSERT_EQ(std::sscanf(moored.c_str(), "%f %f %f", &x, &y, &z), 3) << joined(log);
    EXPECT_NEAR(x, 6.5f, 0.3f) << moored;
    EXPECT_NEAR(z, 8.5f, 0.3f) << moored;
    EXPECT_NE(moored.find("idle none"), std::string::npos) << moored;
}

TEST_F(CharactersProgram, TheForwardKeyStepsTheMainCharacterWithTheEyeOnIt)
{
    run.install(true, "quenmire_probe");
    run.setEnvironment("QM_CLOCK=fixed:0.1");
    run.write("input.txt", "20 key down KEY_W\n40 key up KEY_W\n");
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "characters", kKeysScript));
    addModel(writer, "person",
             "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n");
    addPhysics(writer, "person", "rigit capsule body 1.2 0.3 group 2 material flesh flags controller\n");
    addPhysics(writer, "yard",
               "rigit mesh ground flags static material stone\n"
               "vertex -20 0 -20\nvertex 20 0 -20\nvertex -20 0 20\nvertex 20 0 20\n"
               "triangle 0 2 1\ntriangle 1 2 3\n");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(
        writer.add({".ms4", "", "yard", make("scene", "ms4", "yard", "name yard\nobject hero person 1.5 0 1.5\n")}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [fps_done]", kTimeout);
    const std::vector<std::string> log = run.logMessages();
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << joined(log);
    // Two seconds of the forward key at slot 0 (2.5): five units along the facing (+x).
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
                    return l.rfind("log():fps: ", 0) == 0 && l.find(" fw hero ") != std::string::npos;
                })) << joined(log);
    const std::string last = lineAfter(log, "log():fps: 14 ");
    float x = 0.0f, y = 0.0f, z = 0.0f, ex = 0.0f, ey = 0.0f, ez = 0.0f;
    ASSERT_EQ(std::sscanf(last.c_str(), "none hero %f %f %f standing eye %f %f %f", &x, &y, &z, &ex, &ey, &ez), 6)
        << joined(log);
    EXPECT_NEAR(x, 6.5f, 0.3f) << last;
    EXPECT_NEAR(z, 1.5f, 0.05f) << last;
    // At rest the eye stands on the character at 0.93 of its height.
    EXPECT_NEAR(ex, x, 0.01f) << last;
    EXPECT_NEAR(ey, 0.93f, 0.01f) << last;
    EXPECT_NEAR(ez, z, 0.01f) << last;
}

// The walk played once would hold its last frame two units along and leave the character
// "walking" on the spot; looping, it carries the main character the whole way.
TEST_F(CharactersProgram, TheMainCharacterWalksTheWholeRouteToAFarWaypoint)
{
    run.install(true, "quenmire_probe");
    run.setEnvironment("QM_CLOCK=fixed:0.1");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "characters", kFarScript));
    addWalker(writer);
    addPhysics(writer, "yard",
               "rigit mesh ground flags static material stone\n"
               "vertex -20 0 -20\nvertex 20 0 -20\nvertex -20 0 20\nvertex 20 0 20\n"
               "triangle 0 2 1\ntriangle 1 2 3\n");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(writer.add({".wp", "", "yard", make("wp", "wp", "yard", waypoint("far_end", 9.5f, 1.5f, 1, 0))}));
    ASSERT_TRUE(
        writer.add({".ms4", "", "yard", make("scene", "ms4", "yard", "name yard\nobject hero person 1.5 0 1.5\n")}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.add({".grid", "", "grid_yard", make("grid", "grid", "grid_yard", "lattice 12 10\ncell 1\n")}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [far_done]", kTimeout);
    const std::vector<std::string> log = run.logMessages();
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << joined(log);
    EXPECT_TRUE(inOrder(log, {"log():far: load true", "log():far: add true", "log():far: main true",
                              "log():far: go true true"}))
        << joined(log);
    const std::string at = lineAfter(log, "log():far: arrived at ");
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(at.c_str(), "%f %f %f", &x, &y, &z), 3) << joined(log);
    EXPECT_NEAR(x, 9.5f, 0.2f) << at;
    EXPECT_NEAR(z, 1.5f, 0.2f) << at;
}

// The hero's walk to the door is cut by the greeting's animation; the next command walks.
TEST_F(CharactersProgram, AWalkCutByADialogAnimationLeavesTheControllerReadyForTheNextCommand)
{
    run.install(true, "quenmire_probe");
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    run.write("input.txt", "3 mouse move 500 275\n8 mouse button 0 down\n12 mouse button 0 up\n");
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    run.write("data/Games/quenmire demo/setup.ini", "[debug]\ncharacter_animator_log = yes\n");
    PackageWriter writer(0, 1);
    ASSERT_TRUE(writer.add({".lua", "", "zz_greet_while_walking",
                            std::vector<uint8_t>(kGreetWhileWalking.begin(), kGreetWhileWalking.end())}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo001.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [walk_done]", kTimeout);
    const std::vector<std::string> log = run.logMessages();
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << joined(log);
    EXPECT_TRUE(inOrder(log, {"Controller[hero]: go to [door_front]", "log():walk: hero entered trig_door",
                              "log():walk: dialog true", "log():walk: greeted", "Controller[hero]: go to [away]",
                              "log():walk: go true true"}))
        << joined(log);
    EXPECT_FALSE(contains(log, "log():demo: hero arrived at door_front")) << "the greeting came first";
    const std::string at = lineAfter(log, "log():walk: arrived at ");
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_EQ(std::sscanf(at.c_str(), "%f %f %f", &x, &y, &z), 3) << joined(log);
    EXPECT_NEAR(x, -4.0f, 0.3f) << at;
    EXPECT_NEAR(z, -4.0f, 0.3f) << at;
}

} // namespace
} // namespace qm::test
