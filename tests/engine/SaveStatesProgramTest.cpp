// Saves of the demo at known states, each restored in a fresh run of the real program and
// saved again there: the state the script logs after the restore is the one it logged at
// the save, qm-savedump finds the second save's parts the same as the first's (time fields
// left out; the fields a restore re-derives named below), and a second cycle finds every
// part the same.
#include "HeardTone.h"
#include "ProgramRun.h"
#include "WalkData.h"

#include "resources/PackageWriter.h"
#include "scene/waypoint/KzPose.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 90s;

// Both scripts' save cycle around their own st_values, st_load and st_idle: in "make" mode
// st_load runs; in "restore" mode ST_SLOT is restored, its values logged and saved as
// ST_AGAIN, and the game runs on with the script's own handlers idle: it logs whether the
// room's hum still plays a quarter second later and five seconds later, and quits.
const char* const kSaveCycle = R"(
function st_hum()
  return soundManager:test(SoundManager.Ambient, 'auto#amb@snd=demo_hum')
end

function st_save(slot)
  if ST_MODE ~= 'make' then return end
  log('save: state ' .. slot .. ' ' .. st_values())
  log('save: saved ' .. slot .. ' ' .. tostring(game:save(slot)))
end

function game_start()
  sendEvent(ST_MODE == 'make' and 'st_load' or 'st_restore')
end

function st_restore()
  game:restore(ST_SLOT)
  log('save: state ' .. ST_SLOT .. ' ' .. st_values())
  log('save: saved ' .. ST_AGAIN .. ' ' .. tostring(game:save(ST_AGAIN)))
  st_idle()
  local t = timersAPI:getGlobal():create('st_later', 0.25); t:setEvent(6, 'st_later')
end

function st_later(timer)
  timer.loop = false
  log('save: later hum ' .. tostring(st_hum()))
  local t = timersAPI:getGlobal():create('st_latest', 4.75); t:setEvent(6, 'st_latest')
  return true
end

function st_latest(timer)
  timer.loop = false
  log('save: hum at 5 s ' .. tostring(st_hum()))
  world:quitGame()
  return true
end
)";

// The demo's data with this script in place of the demo's start and quest functions. In
// "make" mode it saves the room after the load, a tenth of a second later, at the dialog's
// first phrase (which places the hero in the trigger), from inside the quest function the
// hero's entry starts, and after that quest call; and, as "hum", three frames after the
// load, while the room's ambient hum fades in (an auto sound that deletes itself once it
// stops). In "restore" mode it restores ST_SLOT, logs and saves it as ST_AGAIN.
const char* const kScript = R"(
function system_reset() end

function st_values()
  local phrase = 'none'
  if dlg:test('demo.intro') then
    phrase = tostring(dlg:get('demo.intro').phrase)
  end
  return 'scene ' .. game.scene .. ' door ' .. quest:getMode('demo_quest', 'door') .. ' inside '
      .. trigger:count('door') .. ' shown ' .. tostring(world:object('hero'):element_visible('body'))
      .. ' cursor ' .. input.cursor.x .. ' ' .. input.cursor.y .. ' dialog ' .. phrase .. ' enter '
      .. trigger.onEnter .. ' hum ' .. tostring(st_hum())
end

function st_idle()
  st_falling = function(timer) timer.loop = false return true end
  st_phrase = function() end
  st_entered = function() end
  st_humming = st_falling
end

function st_load()
  log('save: load ' .. tostring(game:load('demo_room')))
  input.cursor:set(300, 200)
  quest:begin('demo_quest')
  quest:event('start')
  quest:run()
  trigger.onEnter = 'st_entered'
  st_save('loaded')
  log('save: trigger ' .. tostring(trigger:enable('door', true)))
  timersAPI:getGlobal():create('st_fall', 0.1):setEvent(6, 'st_falling')
  local hum = timersAPI:getGlobal():create('st_hum', 0.05); hum:setEvent(6, 'st_humming')
end

function st_humming(timer)
  timer.loop = false
  st_save('hum')
  return true
end

function st_falling(timer)
  timer.loop = false
  st_save('falling')
  D = dlg:createMain('demo.intro')
  D.onPhraseStarted = 'st_phrase'
  log('save: play ' .. tostring(D:play(1)))
  return true
end

function st_phrase(name)
  if D.phrase == 1 then
    st_save('dialog')
    world:object('hero'):teleport('spawn', 0)
  end
end

function st_entered(object, name)
  log('save: entered ' .. object .. ' ' .. name)
  quest:action('door', 'use')
  quest:run()
  st_save('trigger')
  world:quitGame()
end

function quest_demo_lock()
  quest:setMode('demo_quest', 'door', 'locked')
  quest:run()
end

function quest_demo_has_key()
  return true
end

function quest_demo_open()
  quest:setMode('demo_quest', 'door', 'open')
  st_save('quest')
  quest:run()
end

function quest_demo_say()
  quest:run()
end
)";

// The parts of a first cycle that differ: a save made in a running game holds what a restore
// re-derives and the next frame clears, all of it in the objects part (the scene's grid-reload
// and update-all bits, its camera's projection and frustum, each model's update bits, drawn
// bit and skeleton synchronise bit, each restored animation's restored bit), and a save made
// inside a quest call holds the stack's running bit, which a restore clears.
std::vector<std::string> firstCycleDifferences(bool insideQuest)
{
    std::vector<std::string> lines;
    if (insideQuest)
        lines.push_back("part quest differs");
    lines.push_back("part objects differs");
    return lines;
}

const char* const kSlots[] = {"loaded", "falling", "dialog", "quest", "trigger", "hum"};

std::string commandOutput(const std::string& command, int& status)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return status = -1, text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    status = pclose(pipe);
    return text;
}

class SaveStatesProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.install(true);
        run.setEnvironment("QM_CLOCK=fixed:0.0166667");
        run.setEnvironment("QM_GFX=recording");
        run.setEnvironment("QM_SOUND=memory");
    }

    // The demo's package as the build lists it, with the script in place of the demo's
    // start and quest functions.
    virtual void package(const std::string& mode)
    {
        PackageWriter writer(0, 0);
        std::ifstream list(QM_BINARY_DIR "/demo/package.list");
        std::string line;
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            std::string extension, mask, name, source;
            if (line.empty() || line[0] == '#' || !(fields >> extension >> mask >> name >> source))
                continue;
            if (extension == ".lua" && (name == "demo_main" || name == "demo_quest"))
                continue;
            ASSERT_TRUE(writer.add({extension, mask == "-" ? "" : mask, name, fileBytes(source)})) << line;
        }
        const std::string script = mode + "\n" + kSaveCycle + kScript;
        ASSERT_TRUE(writer.add({".lua", "", "demo_states", std::vector<uint8_t>(script.begin(), script.end())}));
        ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    }

    std::vector<std::string> play(const std::string& mode)
    {
        std::filesystem::remove(run.logPath());
        package(mode);
        const ProgramExit exit = run.run(kTimeout);
        EXPECT_TRUE(exit.exited) << "signal " << exit.signal << " timed out " << exit.timedOut << " " << mode;
        EXPECT_EQ(exit.code, 0) << mode;
        return run.logMessages();
    }

    // Restores slot in a fresh run and saves it as again: the logged state is the one given.
    void cycle(const std::string& slot, const std::string& again, const std::string& state)
    {
        const std::string capture = run.native("mixed-" + again + ".raw");
        run.setEnvironment("QM_SOUND_CAPTURE=" + capture);
        const std::vector<std::string> log =
            play("ST_MODE = 'restore' ST_SLOT = '" + slot + "' ST_AGAIN = '" + again + "'");
        const std::string loaded = std::string(35, '-') + " SUCCESS LOADED GAME [" + slot + "] " + std::string(45, '-');
        EXPECT_TRUE(contains(log, loaded)) << joined(log);
        EXPECT_EQ(lineAfter(log, "log():save: state " + slot + " "), state) << joined(log);
        EXPECT_TRUE(contains(log, "log():save: saved " + again + " true")) << joined(log);
        // A sound that played at the save plays on: its restore is not refused.
        EXPECT_EQ(countStartingWith(log, "Can't restore sound"), 0u) << joined(log);
        EXPECT_EQ(countStartingWith(log, "Can't play sound"), 0u) << joined(log);
        // The hum loops on, past the end of its one-second tone.
        if (state.ends_with(" hum true")) {
            EXPECT_EQ(lineAfter(log, "log():save: later hum "), "true") << joined(log);
            EXPECT_EQ(lineAfter(log, "log():save: hum at 5 s "), "true") << joined(log);
            // And it is heard: the last four seconds, with nothing else playing, hold its tone.
            const ToneCount tone = tenthsWithTone(capture, 440.0, 4.0);
            EXPECT_EQ(tone.tenths, 40);
            EXPECT_EQ(tone.heard, tone.tenths) << slot;
        }
    }

    // qm-savedump's part by part compare of two saves; the lines of parts that differ.
    std::vector<std::string> differences(const std::string& first, const std::string& second)
    {
        const std::string saves = run.native("data/Games/quenmire demo/save/");
        int status = 0;
        const std::string out = commandOutput("'" QM_BINARY_DIR "/bin/qm-savedump' --compare '" + saves + first +
                                                  ".jpg' '" + saves + second + ".jpg'",
                                              status);
        std::vector<std::string> lines;
        std::istringstream text(out);
        std::string line;
        while (std::getline(text, line))
            if (line.find(" same") == std::string::npos)
                lines.push_back(line);
        EXPECT_EQ(status == 0, lines.empty()) << out;
        return lines;
    }

    ProgramRun run;
};

// One test per saved state, each with its own run that makes the saves: they run side by side.
class SaveStateSlot : public SaveStatesProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(SaveStateSlot, RestoresAsSavedAndASecondCycleChangesNoPart)
{
    const std::string slot = GetParam();
    const std::vector<std::string> made = play("ST_MODE = 'make'");
    EXPECT_TRUE(inOrder(made, {"log():save: load true", "log():save: saved loaded true", "log():save: trigger true",
                               "log():save: saved falling true", "log():save: play true",
                               "log():save: saved dialog true", "log():save: entered hero door",
                               "log():save: saved quest true", "log():save: saved trigger true"}))
        << joined(made);
    EXPECT_EQ(lineAfter(made, "log():save: state trigger "),
              "scene demo_room door open inside 1 shown true cursor 300 200 dialog 1 enter st_entered hum true");
    EXPECT_TRUE(lineAfter(made, "log():save: state hum ").ends_with(" hum true")) << joined(made);
    const std::string state = lineAfter(made, "log():save: state " + slot + " ");
    ASSERT_FALSE(state.empty()) << joined(made);
    cycle(slot, slot + "_b", state);
    cycle(slot + "_b", slot + "_c", state);
    std::vector<std::string> first = differences(slot, slot + "_b");
    for (std::string& line : first)
        line = line.substr(0, line.find(" at +"));
    EXPECT_EQ(first, firstCycleDifferences(slot == "quest"));
    EXPECT_EQ(differences(slot + "_b", slot + "_c"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(SaveStatesProgram, SaveStateSlot, ::testing::ValuesIn(kSlots),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A character walking a walk grid towards a waypoint, saved half way: in "make" mode it
// starts the walk and saves after a second; in "restore" mode as above.
const char* const kWalkScript = R"(
function system_reset() end
function st_values()
  local c = world:object('hero'):control()
  return 'movement ' .. c:getState('movement') .. ' action ' .. c:getState('action') .. ' run ' .. tostring(c:isRun())
end
function st_load()
  log('save: load ' .. tostring(game:load('yard')))
  local hero = world:object('hero')
  log('save: add ' .. tostring(hero:add_control('character')))
  log('save: go ' .. tostring(hero:control():go2waypoint('aim_far')))
  timersAPI:getGlobal():create('st_walk', 1):setEvent(6, 'st_walking')
end
function st_walking(timer)
  timer.loop = false
  st_save('walking')
  world:quitGame()
  return true
end
function st_idle()
  st_walking = function(timer) timer.loop = false return true end
end
)";

class SaveWalkProgram : public SaveStatesProgram {
protected:
    std::vector<uint8_t> make(const std::string& kind, const std::string& extension, const std::string& name,
                              const std::string& text)
    {
        return fileBytes(run.makeData(kind, extension, name, text));
    }

    void add(PackageWriter& writer, const std::string& extension, const std::string& name,
             const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(writer.add({extension, "", name, bytes})) << name << extension;
    }

    void package(const std::string& mode) override
    {
        PackageWriter writer(0, 0);
        ASSERT_TRUE(run.addScript(writer, "walk", mode + "\n" + kSaveCycle + kWalkScript));
        const std::string person = run.makeData("model", "mh4", "person",
                                                "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n"
                                                " vertex 0 1 0\n triangle 0 1 2\n bone root motion\n");
        add(writer, ".mh4", "person", fileBytes(person));
        add(writer, ".mkz", "person", fileBytes(run.native("src/person.mkz")));
        add(writer, ".ani4", "walk", make("anim", "ani4", "walk", rootTrack(true)));
        add(writer, ".ani4", "idle", make("anim", "ani4", "idle", rootTrack(false)));
        add(writer, ".adb", "person",
            make("adb", "adb", "person",
                 "name person\nrule 0 * 0,1 * 0 *\nitem idle 26 0.2 100\nrule 0 * 2,3 * 0 *\nitem walk 26 0.2 100\n"));
        add(writer, ".fh4", "yard",
            make("physics", "fh4", "yard",
                 "rigit mesh ground flags static material stone\nvertex -20 0 -20\nvertex 20 0 -20\n"
                 "vertex -20 0 20\nvertex 20 0 20\ntriangle 0 2 1\ntriangle 1 2 3\n"));
        add(writer, ".fkz", "yard", fileBytes(run.native("src/yard.fkz")));
        add(writer, ".fh4", "person",
            make("physics", "fh4", "person", "rigit capsule body 1.2 0.3 group 2 material flesh flags controller\n"));
        add(writer, ".fkz", "person", fileBytes(run.native("src/person.fkz")));
        KzPose_Point aim;
        add(writer, ".wp", "yard", make("wp", "wp", "yard", waypointText(aim, "aim_far", 10.5f, 0, 1.5f)));
        add(writer, ".ms4", "yard", make("scene", "ms4", "yard", "name yard\nobject hero person 1.5 0 1.5\n"));
        ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
        add(writer, ".grid", "grid_yard", make("grid", "grid", "grid_yard", "lattice 12 10\ncell 1\n"));
        ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
    }
};

TEST_F(SaveWalkProgram, ACharacterSavedMidWalkRestoresAsSaved)
{
    const std::vector<std::string> made = play("ST_MODE = 'make'");
    EXPECT_TRUE(inOrder(made, {"log():save: load true", "log():save: add true", "log():save: go true",
                               "log():save: saved walking true"}))
        << joined(made);
    const std::string state = lineAfter(made, "log():save: state walking ");
    EXPECT_EQ(state.rfind("movement walk", 0), 0u) << joined(made);
    cycle("walking", "walking_b", state);
    cycle("walking_b", "walking_c", state);
    // The walking character's pose, controller, movement and animation come back as saved:
    // the physics part is the same at once, the objects part once the re-derived bits are.
    std::vector<std::string> first = differences("walking", "walking_b");
    for (std::string& line : first)
        line = line.substr(0, line.find(" at +"));
    EXPECT_EQ(first, firstCycleDifferences(false));
    EXPECT_EQ(differences("walking_b", "walking_c"), std::vector<std::string>{});
}

} // namespace
} // namespace qm::test
