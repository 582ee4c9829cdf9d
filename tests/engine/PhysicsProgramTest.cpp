// The real program with physics made by qm-mkdata: a crate falls onto the ground, a
// character's capsule falls, stands and walks up to a second crate and moves it, a hidden
// model gives up its cooked mesh, and the bodies' poses and velocities come back from a
// save after the world went on moving. Crates resting in a trigger that re-enables itself
// on each enter are counted once.
#include "ProgramRun.h"
#include "WalkData.h"

#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose_Instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 90s;

const char* const kScript = R"(
function system_reset() end
function game_start()
  log('physics: load ' .. tostring(game:load('yard')))
  STEPS = 0
  local t = timersAPI:getGlobal():create('walker', 0.05); t:setEvent(6, 'step'); t.loop = true
end
function state(tag)
  log('physics: ' .. tag .. ' crate ' .. probe:physics('crate') .. ' | hero ' .. probe:physics('hero')
      .. ' | box ' .. probe:physics('box'))
end
function step(timer)
  STEPS = STEPS + 1
  if STEPS == 60 then
    log('physics: rest crate ' .. probe:physics('crate') .. ' | hero ' .. probe:physics('hero'))
    log('physics: meshes ' .. probe:meshes())
    world:object('slab'):hide()
    log('physics: hidden slab ' .. probe:meshes())
    world:object('slab'):show()
    log('physics: shown slab ' .. probe:meshes())
  elseif STEPS > 60 and STEPS < 150 then
    probe:walk('hero', 0.08, 0)
  elseif STEPS == 150 then
    log('physics: pushed box ' .. probe:physics('box') .. ' | hero ' .. probe:physics('hero'))
    probe:walk('hero', 0.08, 0)
    state('saved')
    log('physics: save ' .. tostring(probe:save() > 0))
  elseif STEPS == 170 then
    log('physics: load ' .. tostring(probe:load() > 0))
    state('saved')
    call('physics_done')
  end
end
)";

// The lines of the log that begin with the text after "log():".
std::vector<std::string> linesOf(const std::vector<std::string>& log, const std::string& start)
{
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind("log():" + start, 0) == 0)
            out.push_back(line.substr(6 + start.size()));
    return out;
}

std::vector<float> numbers(const std::string& text)
{
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        if (end != p) {
            out.push_back(value);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

class PhysicsProgram : public ::testing::Test {
protected:
    void addPhysics(PackageWriter& writer, const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(run.addData(writer, "physics", "fh4", name, text));
        ASSERT_TRUE(writer.add({".fkz", "", name, fileBytes(run.native("src/" + name + ".fkz"))}));
    }
    void addModel(PackageWriter& writer, const std::string& name)
    {
        const char* shape = "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n triangle 0 1 2\n";
        ASSERT_TRUE(run.addData(writer, "model", "mh4", name, shape));
        ASSERT_TRUE(writer.add({".mkz", "", name, fileBytes(run.native("src/" + name + ".mkz"))}));
    }
    // The yard's ground, 40 m across, and the chest model with its crate's body.
    void addGroundAndChest(PackageWriter& writer)
    {
        addModel(writer, "chest");
        addPhysics(writer, "yard",
                   "rigit mesh ground flags static material stone\n"
                   "vertex -20 0 -20\nvertex 20 0 -20\nvertex -20 0 20\nvertex 20 0 20\n"
                   "triangle 0 2 1\ntriangle 1 2 3\n");
        addPhysics(writer, "chest", "rigit box crate 0.4 0.4 0.4 mass 0.5 material wood flags modelLink\n");
    }
    // Runs the program until its script calls the undefined `last`; the log.
    std::vector<std::string> runUntilCalled(const std::string& last)
    {
        const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [" + last + "]", kTimeout);
        EXPECT_TRUE(exit.exited) << "signal " << exit.signal;
        EXPECT_EQ(exit.code, 0);
        return run.logMessages();
    }

    ProgramRun run;
};

TEST_F(PhysicsProgram, PropsFallCharactersWalkAndPhysicsSurvivesALoad)
{
    run.install(true, "quenmire_probe");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "physics", kScript));
    addGroundAndChest(writer);
    for (const char* model : {"person", "slab"})
        addModel(writer, model);
    addPhysics(writer, "person", "rigit capsule body 1.2 0.3 group 2 material flesh flags controller\n");
    addPhysics(writer, "slab",
               "rigit mesh top flags static material stone\nvertex -1 0 -1\nvertex 1 0 -1\nvertex -1 0 1\n"
               "triangle 0 2 1\n");
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard",
                            "name yard\nobject crate chest -4 3 0\nobject hero person 0 1 0\n"
                            "object box chest 2 0.5 0\nobject slab slab 0 0 -6\n"));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const std::vector<std::string> log = runUntilCalled("physics_done");
    ASSERT_TRUE(inOrder(log, {"log():physics: load true", "log():physics: save true", "log():physics: load true"}))
        << joined(log);
    // Hiding the slab's model releases the mesh cooked for it; showing it cooks it again.
    EXPECT_TRUE(inOrder(log, {"log():physics: meshes 2", "log():physics: hidden slab 1", "log():physics: shown slab 2"}))
        << joined(log);

    // At rest: the crate on the ground (its centre 0.4 up), the capsule standing.
    const std::vector<std::string> rest = linesOf(log, "physics: rest ");
    ASSERT_EQ(rest.size(), 1u);
    const std::vector<float> r = numbers(rest[0]);
    ASSERT_GE(r.size(), 9u) << rest[0];
    EXPECT_NEAR(r[1], 0.4f, 0.05f) << rest[0];
    EXPECT_NEAR(r[7], 0.95f, 0.1f) << rest[0];

    // The walk took the character up to the box and moved the box along x.
    const std::vector<std::string> pushed = linesOf(log, "physics: pushed box ");
    ASSERT_EQ(pushed.size(), 1u);
    const std::vector<float> p = numbers(pushed[0]);
    ASSERT_GE(p.size(), 9u) << pushed[0];
    EXPECT_GT(p[0], 2.02f) << pushed[0];
    EXPECT_GT(p[6], 1.2f) << pushed[0];

    // After the load every body is where it was saved and about as fast: the box the character
    // leans on settles in its contacts, so its velocity is compared loosely.
    const std::vector<std::string> saved = linesOf(log, "physics: saved ");
    ASSERT_EQ(saved.size(), 2u);
    const std::vector<float> before = numbers(saved[0]), after = numbers(saved[1]);
    ASSERT_EQ(before.size(), 15u) << saved[0];
    ASSERT_EQ(after.size(), 15u) << saved[1];
    for (size_t i : {0, 1, 2, 6, 7, 8, 9, 10, 11})
        EXPECT_NEAR(before[i], after[i], 0.005f) << i << "\n" << saved[0] << "\n" << saved[1];
    for (size_t i : {3, 4, 5, 12, 13, 14})
        EXPECT_NEAR(before[i], after[i], 0.1f) << i << "\n" << saved[0] << "\n" << saved[1];
    // After its walk the character is still on the ground's height (whether the ground probe
    // already reports it standing depends on the last step's timing; the unit tests check it).
    EXPECT_NEAR(before[7], 0.95f, 0.1f) << saved[0];
}

// The onEnter handler turns its trigger off and on again: the crates resting inside are
// counted once, each enters once, and a crate deleted inside leaves. Once the trigger is off,
// a crate deleted inside calls no handler and nothing is counted.
const char* const kZoneScript = R"(
function system_reset() end
function game_start()
  log('zone: load ' .. tostring(game:load('yard')))
  ENTERS = 0
  LEAVES = 0
  STEPS = 0
  trigger.onEnter = 'entered'
  trigger.onLeave = 'left'
  log('zone: enable ' .. tostring(trigger:enable('zone', true)))
  local t = timersAPI:getGlobal():create('watch', 0.05); t:setEvent(6, 'step'); t.loop = true
end
function entered(object, name)
  ENTERS = ENTERS + 1
  trigger:enable(name, false); trigger:enable(name, true)
end
function left(object, name) LEAVES = LEAVES + 1 end
function counts(tag) log('zone: ' .. tag .. ' ' .. ENTERS .. ' ' .. LEAVES .. ' ' .. trigger:count('zone')) end
function step(timer)
  STEPS = STEPS + 1
  if STEPS == 80 then
    counts('rest')
    log('zone: deleted ' .. tostring(probe:deleteModel('left')))
  elseif STEPS == 100 then
    counts('after')
    log('zone: off ' .. tostring(trigger:enable('zone', false)) .. ' ' .. tostring(probe:deleteModel('right')))
  elseif STEPS == 110 then
    counts('gone')
    call('zone_done')
  end
end
)";

TEST_F(PhysicsProgram, ATriggerReEnabledByItsOwnEnterCountsWhatRestsInsideOnce)
{
    run.install(true, "quenmire_probe");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "zone", kZoneScript));
    addGroundAndChest(writer);
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard",
                            "name yard\nobject left chest -1 1 0\nobject right chest 1 1 0\n"));
    KzPose_Trigger zone;
    zone.size = {3, 1, 3};
    ASSERT_TRUE(run.addData(writer, "wp", "wp", "yard", waypointText(zone, "zone", 0, 0.5f, 0)));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const std::vector<std::string> log = runUntilCalled("zone_done");
    EXPECT_TRUE(inOrder(log, {"log():zone: load true", "log():zone: enable true", "log():zone: rest 2 0 2",
                              "log():zone: deleted true", "log():zone: after 2 1 1", "log():zone: off true true",
                              "log():zone: gone 2 1 0"}))
        << joined(log);
}

} // namespace
} // namespace qm::test
