// The real program in demo mode: after its save and restore the demo room's hero becomes the
// main character, walks into the trigger "door" whose onEnter the script logs, and the
// script's world:quitGame() ends the run with exit code 0. A second run loads a scene made
// by qm-mkdata and exercises the world's object commands: links, light sets, the scene's
// physics elements and the aim objects (a target on the aim point itself is too near).
#include "ProgramRun.h"

#include "core/stream/MemoryStream.h"
#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose_Instance.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Upper bound for one whole run of the program. Both tests assert `exited` before they look at the
// exit code, so a run that hangs fails there.
constexpr auto kTimeout = 90s;
const char* const kDemoMode = "[game]\nid = quenmire_demo\nlang = en\nmin_simulation_fps = 60\ndemo = yes\n";

TEST(WorldProgram, TheDemoHeroEntersTheDoorTriggerAndTheScriptQuits)
{
    ProgramRun run;
    run.install(true);
    // Written between install and run, since the program has to find the demo setting when it
    // starts. The second test leaves this step out and runs with what install provides.
    run.write("bin/game.ini", kDemoMode);
    const ProgramExit exit = run.run(kTimeout);
    // A fatal check, because an exit code says nothing about a process that was killed or ran out
    // of time. The message prints both the signal and the timeout flag to tell these cases apart.
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():demo: restored 1 demo_room", "log():demo: panel Controller",
                              "log():demo: trigger door true", "log():demo: hero to spawn true",
                              "log():demo: hero entered door (1 inside)", "Called exit from script", "Exit"}))
        << joined(log);
    // Two outcomes of making the hero the main character are accepted: the complaint about the
    // missing controller or the script's own success line. The odd spelling has to stay, as it
    // must match the logged text.
    EXPECT_TRUE(contains(log, "Main character without controller: Attach conroller first") ||
                contains(log, "log():demo: main character true"))
        << joined(log);
}

// The scene's waypoints in their text form: a trigger box away from every model.
std::string builtWaypointText()
{
    KzPose_Trigger gate;
    gate.name = "gate";
    // The scene below puts its models at x = 0, 2 and 4, so nothing stands in this trigger and
    // trigger:count('gate') answers 0.
    gate.pose.translation = {20, 0, 0};
    MemoryStream text;
    KzPose::writeText(text, gate);
    // Built from pointer and length, so the stream needs no terminating zero, and copied before
    // the local stream is destroyed.
    return std::string(reinterpret_cast<const char*>(text.data()), size_t(text.size()));
}

// Lua evaluates the arguments of log before calling it, from left to right. The engine's
// complaints therefore come before the "world:" line that reports the results, and the expected
// list in the test depends on that order. quitGame stays last, because the test expects the run to
// end by it with code 0.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('world: load ' .. tostring(game:load('yard')))
  log('world: main ' .. tostring(world:setMainCharacter('ghost')))
  log('world: enum ' .. world:enum_obj(World.OBJ_OBJECT) .. ' ' .. world:enum_obj_find(World.OBJ_OBJECT, 'LAMP2')
      .. ' ' .. world:enum_obj_name(World.OBJ_OBJECT, 0) .. ' ' .. world:enum_obj_find(World.OBJ_LIGHT, 'x')
      .. ' ' .. world:enum_obj_find(World.OBJ_WAYPOINT, 'GATE') .. ' ' .. world:enum_obj_find(World.OBJ_WAYPOINT, 'none'))
  log('world: hide ' .. tostring(world:setGroupVisibility(World.OBJ_OBJECT, 'lamp', false))
      .. ' ' .. tostring(world:setGroupVisibility(World.OBJ_OBJECT, 'nothing', false))
      .. ' ' .. tostring(world:setGroupVisibility(World.OBJ_LIGHT, 'lamp', false)))
  log('world: trigger ' .. tostring(trigger:test('gate')) .. ' ' .. tostring(trigger:enable('gate', true))
      .. ' ' .. tostring(trigger:enable('gate', true)) .. ' ' .. trigger:count('gate'))
  log('world: link ' .. tostring(world:link_objects('crate', 'lamp1', '')) .. ' ' .. tostring(world:unlink_object('crate'))
      .. ' ' .. tostring(world:link_objects('crate', 'nothing', 'hand')) .. ' ' .. tostring(world:unlink_object('ghost')))
  log('world: lights ' .. tostring(world:setTriggerLightSet('gate', 'yard_default', 0))
      .. ' ' .. tostring(world:setTriggerLightSet('north', 'yard_default', 0))
      .. ' ' .. tostring(world:setTriggerLightSet(nil, 'yard_default', 0)))
  log('world: collision ' .. tostring(world:collision('post', false)) .. ' ' .. tostring(world:collision('gone', true))
      .. ' ' .. tostring(world:collision(nil, true)))
  log('world: aim ' .. tostring(world:catchAim()) .. ' ' .. tostring(world:alignAim('crate'))
      .. ' ' .. tostring(world:alignAim('lamp1')) .. ' ' .. tostring(world:alignAim('nowhere')))
  world.camera = 12
  world.camera = -1
  world.pause = true
  log('world: pause ' .. tostring(world.pause))
  world.pause = false
  world:quitGame()
end
)";

TEST(WorldProgram, ScriptsFindShowAndHideObjectsOfALoadedScene)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "world", kScript));
    // A single triangle is enough: the test needs an object that loads and can be found by name.
    // All three scene objects share this model.
    const char* shape = "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n";
    ASSERT_TRUE(writer.add({".mh4", "", "chest", fileBytes(run.makeData("model", "mh4", "chest", shape))}));
    // The test does not write this file itself, so keep the line after the makeData call for the
    // model, when src has been filled.
    ASSERT_TRUE(writer.add({".mkz", "", "chest", fileBytes(run.native("src/chest.mkz"))}));
    // The order of the objects fixes their numbers, counted from 1: lamp2 is third, so looking up
    // 'LAMP2' gives 3 whatever the case of the letters. The positions matter for alignAim: lamp1
    // at the origin is refused, while crate at x = 2 is accepted.
    ASSERT_TRUE(writer.add({".ms4", "", "yard",
                            fileBytes(run.makeData("scene", "ms4", "yard",
                                                   "name yard\nobject lamp1 chest 0 0 0\nobject crate chest 2 0 0\n"
                                                   "object lamp2 chest 4 0 0\n"))}));
    ASSERT_TRUE(writer.add({".wp", "", "yard", fileBytes(run.makeData("wp", "wp", "yard", builtWaypointText()))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    // The ground is a square of 20 by 20 made of two triangles that share the edge 1-2, both wound
    // so that their normals point to +Y. The box "post" is the element that world:collision finds
    // by name; "gone" is left undefined on purpose.
    ASSERT_TRUE(writer.add({".fh4", "", "yard",
                            fileBytes(run.makeData("physics", "fh4", "yard",
                                                   "rigit mesh ground flags static\n"
                                                   "vertex -10 0 -10\nvertex 10 0 -10\nvertex -10 0 10\nvertex 10 0 10\n"
                                                   "triangle 0 2 1\ntriangle 1 2 3\n"
                                                   "rigit box post 0.2 1 0.2 at 3 1 3 flags static\n"))}));
    ASSERT_TRUE(writer.add({".fkz", "", "yard", fileBytes(run.native("src/yard.fkz"))}));
    // Saved after the last add and before the run, which reads its scene and script from this
    // package.
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    // Script indices start at 1, so name 0 becomes -1 inside and answers INVALID, and a failed
    // find answers 0. Some results are true although nothing was found: hiding the group
    // 'nothing', a light set for the unknown trigger 'north', and a nil name for lights or
    // collision. Camera modes 12 and -1 lie just outside 0..11 and are each reported without
    // stopping the script.
    EXPECT_TRUE(inOrder(log, {"log():world: load true", "Can't find game object with name [ghost]",
                              "Can't set main character to object [ghost]: Object NOT found", "log():world: main false",
                              "Can't enum  obj name for index [-1]: INDEX IS INVALID",
                              "Can't enum  obj find [x]: requested type is empty", "log():world: enum 3 3 INVALID 0 1 0",
                              "log():world: hide true true false",
                              "log():world: trigger true true true 0",
                              "Can't find game object with name [nothing]",
                              "Object  [crate] link: Can't find parent object [nothing] to link",
                              "Failed attach model [crate] to [nothing->hand]", "Can't find game object with name [ghost]",
                              "Failed deattach model [ghost]", "log():world: link true true false false",
                              "Can't find [Trigger] with name [north]", "log():world: lights true true true",
                              "Can't find physics element [gone] in model [yard]",
                              "log():world: collision true false true", "Can't find [Model] with name [nowhere]",
                              "log():world: aim false true false false",
                              "Can't set game camera mode to invalid value [12]. Valid range is 0..11",
                              "Can't set game camera mode to invalid value [-1]. Valid range is 0..11", "Pause [ON]",
                              "log():world: pause true", "Pause [OFF]", "Called exit from script", "Exit"}))
        << joined(log);
}

} // namespace
} // namespace qm::test
