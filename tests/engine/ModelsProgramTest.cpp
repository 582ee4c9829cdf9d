// The real program places models from scene data made by qm-mkdata: scripts reach them as
// "Object", hide and show them and their elements, read their zones, link them, and the
// models survive a save and a load; a handle kept past its scene's release (the load
// releases the saved scene's models) is refused.
#include "ModelPackage.h"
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

// Runs in three stages. game_start loads the scene, exercises the crate and saves; the driver
// timer then calls drive, which loads that save; and drive sends the event whose handler changes
// to the empty scene. The lid is shown and look_distance set to 6 before the save, so finding both
// after the load shows that the save carried them. KEPT holds the crate's handle from before the
// load, to be tried once its model is gone. LOADED is set before the load, so that a further
// firing of the timer returns at once.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('models: load ' .. tostring(game:load('yard')))
  local crate = world:object('crate')
  KEPT = crate
  log('models: class ' .. crate:classof() .. ' ' .. crate:element_count() .. ' ' .. crate:element_name(0) .. ' '
      .. crate:element_triangles(0) .. ' ' .. crate:element_materials(0))
  log('models: zones ' .. crate:action_count() .. ' ' .. crate:action_name(0) .. ' ' .. crate:action_name(-1))
  log('models: hide ' .. tostring(crate:hide()) .. ' show ' .. tostring(crate:show()))
  log('models: lid ' .. tostring(crate:element_visible('lid')) .. ' ' .. tostring(crate:element_show('LID')) .. ' '
      .. tostring(crate:element_visible('lid')))
  log('models: texture ' .. tostring(crate:set_texture(100)))
  log('models: link ' .. tostring(crate:link_object('barrel', 'root')) .. ' ' .. tostring(crate:unlink()))
  log('models: lightset ' .. crate:current_lightset())
  crate.look_distance = 6
  log('models: saved ' .. tostring(probe:save() > 0))
  local d = timersAPI:getGlobal():create('driver', 0.3); d:setEvent(6, 'drive')
end
function drive(timer)
  if LOADED then return end
  LOADED = true
  log('models: loaded ' .. tostring(probe:load() > 0))
  local crate = world:object('crate')
  log('models: after load ' .. tostring(crate:element_visible('lid')) .. ' ' .. crate.look_distance)
  log('models: kept ' .. tostring(KEPT:element_count()))
  sendEvent('other') -- a timer's handler may not load
end
function other()
  log('models: other ' .. tostring(game:load('empty')))
  call('models_done') -- its error message flushes the log
end
)";

// Adds to the quad a bone, a second element and one zone. The element written as lid_hide is
// reached by scripts as "lid", in either letter case, and starts hidden; that is why the script
// first reads its visibility as false and then shows it.
const std::string kChest =
    chestModel(" bone root\n"
               "element lid_hide\n kind 0\n vertex 0 0 1\n vertex 1 0 1\n vertex 0 1 1\n triangle 0 1 2\n"
               "zone open 0 1 0 0.5 0.5 0.5 bone root\n");

// A scene's crate plays a looping walk of its bone "root"; the sequence survives a save
// and a load, and a bad sequence is refused with its caret line. A model waypoint places a
// second chest that plays its walk.
const char* const kAnimatedScript = R"(
function system_reset() end
function game_start()
  log('anim: load ' .. tostring(game:load('yard')))
  local crate = world:object('crate')
  log('anim: known ' .. crate:animation_count() .. ' ' .. crate:animation_name(0) .. ' ' .. crate:animation_name(1))
  log('anim: play ' .. tostring(crate:sequence('[walk]')) .. ' ' .. string.format('%.2f', crate:anim_period()))
  log('anim: bad ' .. tostring(crate:sequence('[walk,0]')))
  log('anim: face ' .. tostring(crate:face_sequence_idle('')))
  log('anim: placed ' .. tostring(probe:placeModel('statue', 'chest', 'walk')) .. ' '
      .. string.format('%.2f', world:object('statue'):anim_period()))
  local d = timersAPI:getGlobal():create('driver', 0.5); d:setEvent(6, 'drive')
end
function drive(timer)
  if DONE then return end
  DONE = true
  local crate = world:object('crate')
  -- Where the walk stands depends on how many sub-steps a loaded machine ran; it runs.
  local at = crate:anim_position()
  log('anim: at ' .. at)
  log('anim: moving ' .. tostring(at >= 0 and at < 1) .. ' ' .. crate:anim_speed() .. ' ' .. crate:anim_direction())
  log('anim: saved ' .. tostring(probe:save() > 0))
  log('anim: loaded ' .. tostring(probe:load() > 0))
  log('anim: kept ' .. tostring(math.abs(world:object('crate'):anim_position() - at) < 0.01))
  call('anim_done') -- its error message flushes the log
end
)";

// A scene whose vase has one level that cannot go on the device (an index past its
// vertices) beside a good crate: the level becomes a bad mesh and both models stay.
const char* const kBadLevelScript = R"(
function system_reset() end
function game_start()
  log('bad: load ' .. tostring(game:load('yard')))
  log('bad: elements ' .. world:object('crate'):element_count() .. ' ' .. world:object('vase'):element_count())
  local d = timersAPI:getGlobal():create('driver', 0.3); d:setEvent(6, 'drive')
end
function drive(timer)
  if DONE then return end
  DONE = true
  call('bad_done') -- its error message flushes the log
end
)";

// The lid has vertices 0 to 2 but its triangle names 9, while the body is whole, so one model
// holds a good level and a bad one.
const char* const kCracked = "source 0 0 0\n"
                             "element body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n"
                             "element lid\n vertex 0 0 1\n vertex 1 0 1\n vertex 0 1 1\n triangle 0 1 9\n";

// An animation text with keys for frames 0 to 25 on the chest's bone. The count must match the
// frames line, and it fixes the period the test expects: 26 frames in 1.04 is 25 frames a second,
// so changing one means changing the other. All keys hold the same values, because the test looks
// at the timing and not at the pose.
std::string walkText()
{
    std::string text = "frames 26\nloop\ntrack root\n";
    for (int f = 0; f < 26; ++f)
        text += " key " + std::to_string(f) + " 0 0\n";
    return text;
}

// GoogleTest builds a new fixture for each test, so each has its own run and shares no files or
// log with the others. make returns the path of what it made; the tests read the bytes back from
// there to put them into the package.
class ModelsProgram : public ::testing::Test {
protected:
    // A data file made by qm-mkdata in the run's folder; its path.
    std::string make(const std::string& kind, const std::string& extension, const std::string& name,
                     const std::string& text)
    {
        const std::string out = run.makeData(kind, extension, name, text);
        return out;
    }

    ProgramRun run;
};

TEST_F(ModelsProgram, PlacedModelsAnswerScriptsAndSurviveASaveAndALoad)
{
    run.install(true, "quenmire_probe");
    // Everything the program loads goes into this one package, which must be saved under the run's
    // data folder before the start. Each step is an ASSERT, because a missing script or scene
    // would otherwise only show up as a run that never logs its last line.
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "models", kScript));
    ASSERT_FALSE(addModel(run, writer, "chest", kChest).empty());
    ASSERT_TRUE(writer.add({".ms4", "", "yard",
                            fileBytes(make("scene", "ms4", "yard",
                                           "name yard\nobject crate chest 0 0 0\nobject barrel chest 2 0 0\n"))}));
    // A scene without objects: changing to it makes the yard's models go away while the program
    // still runs, so faults in releasing them reach the log.
    ASSERT_TRUE(writer.add({".ms4", "", "empty", fileBytes(make("scene", "ms4", "empty", "name empty\n"))}));
    for (const char* name : {"yard", "empty"})
        ASSERT_TRUE(run.addSceneLighting(writer, name));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    // The script calls this undefined function as its very last act, so once the error is logged
    // every earlier line has been written too.
    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [models_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    // The values follow from kChest: two elements, the first named body with two triangles and one
    // material, and one zone, so index -1 is out of range. Texture set 100 does not exist, yet the
    // call answers true because a default is taken. The old handle gives nil after the load, while
    // looking the crate up by name gives a working one.
    EXPECT_TRUE(inOrder(log, {"log():models: load true", "log():models: class Object 2 body 2 1",
                              "log():models: zones 1 open INVALID INDEX", "log():models: hide true show true",
                              "log():models: lid false true true",
                              "Invalid texture set [100] for model [crate]: Choice default value",
                              "log():models: texture true", "log():models: link true true",
                              "log():models: lightset yard_default", "log():models: saved true",
                              "log():models: loaded true", "log():models: after load true 6",
                              "Object: object was released", "log():models: kept nil",
                              "log():models: other true"}))
        << joined(log);
    // Models leave their resources, render entries and elements in order.
    for (const char* fault : {"game context not released", "first deattach from render context", "Model Destructor",
                              "lost references", "Pop model element lod before releasing", "POP first"})
        for (const std::string& line : log)
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
}

TEST_F(ModelsProgram, ABadMeshLevelLeavesItsModelAndTheSceneUsable)
{
    run.install(true, "quenmire_probe");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "bad", kBadLevelScript));
    // The first entry spells out its pair type, and the second, a bare braced list, takes its type
    // from it; with both bare the loop would not compile.
    for (const auto& [name, text] : {std::pair<const char*, std::string>{"chest", kChest}, {"cracked", kCracked}})
        ASSERT_FALSE(addModel(run, writer, name, text).empty());
    // The good crate stands beside the cracked vase, so the test can tell a fault that stays in
    // one model from one that spoils the scene.
    ASSERT_TRUE(writer.add({".ms4", "", "yard",
                            fileBytes(make("scene", "ms4", "yard",
                                           "name yard\nobject crate chest 0 0 5\nobject vase cracked 1 0 5\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [bad_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    // The bad mesh is reported before the load answers true, so the load went on past it. The vase
    // still counts 2 elements: the bad lid keeps its place and is not dropped from the model.
    EXPECT_TRUE(inOrder(log, {"Create BAD mesh [cracked.lid]", "log():bad: load true", "log():bad: elements 2 2"}))
        << joined(log);
    EXPECT_EQ(countStartingWith(log, " model data already allocated"), 0u) << joined(log);
    EXPECT_EQ(countStartingWith(log, "Can't allocate model"), 0u) << joined(log);
}

TEST_F(ModelsProgram, ScriptsPlaySequencesOnModelsThatSurviveASaveAndALoad)
{
    run.install(true, "quenmire_probe");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "anim", kAnimatedScript));
    ASSERT_FALSE(addModel(run, writer, "chest", kChest).empty());
    // The name in the package is what the script writes in its sequence '[walk]' and passes to
    // placeModel.
    ASSERT_TRUE(writer.add({".ani4", "", "walk", fileBytes(make("anim", "ani4", "walk", walkText()))}));
    ASSERT_TRUE(writer.add({".ms4", "", "yard", fileBytes(make("scene", "ms4", "yard", "name yard\nobject crate chest 0 0 0\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [anim_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    // One animation is known, so index 1 answers INVALID. The sequence with speed 0 and the empty
    // face sequence both fail without stopping the script, and the statue gets the same 1.04
    // period as the crate. The exact position is logged but not expected here, since it varies
    // from run to run. The script instead compares the position before the save with the one after
    // the load, within 0.01, and logs only the outcome.
    EXPECT_TRUE(inOrder(log, {"log():anim: load true", "log():anim: known 1 walk INVALID", "log():anim: play true 1.04",
                              "speed value must be more than 0", "[walk,0]",
                              "Fail to play animation sequence for object [crate]",
                              "log():anim: bad false", "Expected animation sequence, but found empty string",
                              "Fail to play face animation sequence IDLE for object [crate]", "log():anim: face false",
                              "log():anim: placed true 1.04", "log():anim: moving true 1 1", "log():anim: saved true", "log():anim: loaded true",
                              "log():anim: kept true"}))
        << joined(log);
}

} // namespace
} // namespace qm::test
