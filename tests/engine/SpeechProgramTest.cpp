// The real program with a speaking, animated character: a voice plays with its lip-sync
// track, an animation's action and footstep events run (logged under controller
// debugging) and the action reaches the script's callback, and every remaining
// "Object" method answers a script as its table says.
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
function callback_animation_enter(object, argument)
  log('speech: callback ' .. object .. ' ' .. argument)
end
-- Every method of "Object" with its arguments; each answer is logged as "speech: NAME ANSWER".
METHODS = {
  {'classof'}, {'hide'}, {'show'}, {'hide_sprite', 'nowhere'}, {'show_sprite', 'nowhere'}, {'highlight', true},
  {'element_hide', 'body'}, {'element_show', 'body'}, {'element_visible', 'body'}, {'control'},
  {'add_control', 'position'}, {'sequence', '[wave]'}, {'face_sequence', '[wave]'}, {'sequence_idle', '[wave]'},
  {'face_sequence_idle', '[wave]'}, {'voice', 'nothing'}, {'anim_period'}, {'anim_position'},
  {'anim_direction'}, {'anim_speed'}, {'teleport', 'nowhere', 1}, {'set_texture', 0},
  {'set_element_texture', 'body', 0}, {'unlink'}, {'link_object', 'crate', ''}, {'action_count'},
  {'action_name', 0}, {'element_count'}, {'element_name', 0}, {'element_triangles', 0},
  {'element_materials', 0}, {'current_lightset'}, {'animation_count'}, {'animation_name', 0},
  {'isOnPathGrid'}, {'isInCameraArea'}, {'action_valid'}, {'action_valid', 0},
}
PROPERTIES = {'look_distance', 'walk_distance', 'action_distance', 'action_min_distance', 'action_distance2D',
              'action_min_distance2D', 'action_size2D'}
function askAll(object, tag)
  for _, m in ipairs(METHODS) do
    local answer = object[m[1]](object, unpack(m, 2))
    if type(answer) == 'number' and math.floor(answer) ~= answer then answer = string.format('%.2f', answer) end
    log(tag .. m[1] .. ' ' .. tostring(answer))
  end
  for _, p in ipairs(PROPERTIES) do
    object[p] = 2
    log(tag .. p .. ' ' .. tostring(object[p]))
  end
end
function game_start()
  log('speech: load ' .. tostring(game:load('yard')))
  local crate = world:object('crate')
  log('speech: morphs ' .. morphs:classof() .. ' ' .. morphs:count() .. ' ' .. morphs:name(1) .. ' '
      .. morphs:name(0))
  log('speech: voice ' .. string.format('%.1f', crate:voice('hello')))
  log('speech: wave ' .. tostring(crate:sequence('[wave]')))
  log('speech: control ' .. tostring(crate:add_control('NONE')) .. ' ' .. tostring(crate:add_control('robot')))
  log('speech: names ' .. crate:action_name(-1) .. ' ' .. crate:animation_name(crate:animation_count()))
  log('speech: element ' .. tostring(crate:element_visible('nothing')))
  log('speech: sprite ' .. tostring(crate:show_sprite('nowhere')) .. ' ' .. tostring(crate:hide_sprite('nowhere')))
  log('speech: grid ' .. tostring(crate:isOnPathGrid()) .. ' ' .. tostring(crate:isInCameraArea()))
  askAll(world:object('barrel'), 'table: ')
  KEPT = world:object('barrel')
  local d = timersAPI:getGlobal():create('driver', 0.5); d:setEvent(6, 'drive')
end
function drive(timer)
  if DONE then return end
  DONE = true
  local barrel = world:object('barrel')
  barrel:hide()
  log('speech: hidden ' .. barrel:voice('hello'))
  log('speech: saved ' .. tostring(probe:save() > 0))
  log('speech: loaded ' .. tostring(probe:load() > 0))
  askAll(KEPT, 'released: ')
  call('speech_done') -- its error message flushes the log
end
)";

const char* const kChest = "source 0 0 0\n"
                           "element body\n vertex 0 0 0 0 0\n vertex 1 0 0 1 0\n vertex 0 1 0 0 1\n"
                           " triangle 0 1 2\n bone root\n";

std::string waveText()
{
    std::string text = "frames 10\ntrack root\n";
    for (int f = 0; f < 10; ++f)
        text += " key 0 " + std::to_string(f) + " 0\n";
    return text + "event 2 4 action=waved\nevent 5 6 footstep=left\n";
}

std::string trackText()
{
    std::string text = "[Common]\nSamplesPerSecNumerator 22050\n[Channels]\nA\nMBP\n[Data]\n";
    for (int i = 0; i < 172; ++i)
        text += "0.5\t0.25\n";
    return text;
}

std::vector<uint8_t> madeBy(ProgramRun& run, const std::string& tool, const std::string& arguments)
{
    const std::string path = run.native("made." + tool);
    const std::string command = std::string(QM_BINARY_DIR) + "/bin/" + tool + " " + arguments + " " + path;
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SpeechProgram, ACharacterSpeaksAnimatesAndAnswersEveryObjectMethod)
{
    ProgramRun run;
    run.install(true, "quenmire_probe");
    // Controller debugging logs every animation event as it runs.
    const std::vector<uint8_t> ini = fileBytes(run.native("bin/game.ini"));
    run.write("bin/game.ini", std::string(ini.begin(), ini.end()) + "\n[debug]\ncontroller_log = on\n");
    const std::vector<uint8_t> voice = madeBy(run, "qm-ogg", "--seconds 2");
    ASSERT_FALSE(voice.empty());
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "speech", kScript));
    ASSERT_TRUE(writer.add({".ogg", "voice", "hello", voice, 0, true}));
    ASSERT_TRUE(writer.add({".lip", "", "hello", fileBytes(run.makeData("lip", "lip", "hello", trackText()))}));
    const std::string chest = run.makeData("model", "mh4", "chest", kChest);
    ASSERT_TRUE(writer.add({".mh4", "", "chest", fileBytes(chest)}));
    ASSERT_TRUE(writer.add({".mkz", "", "chest", fileBytes(chest.substr(0, chest.size() - 3) + "mkz")}));
    const std::string wave = run.makeData("anim", "ani4", "wave", waveText());
    ASSERT_TRUE(writer.add({".ani4", "", "wave", fileBytes(wave)}));
    ASSERT_TRUE(writer.add({".events", "", "wave", fileBytes(wave.substr(0, wave.size() - 4) + "events")}));
    ASSERT_TRUE(writer.add({".ms4", "", "yard",
                            fileBytes(run.makeData("scene", "ms4", "yard",
                                                   "name yard\nobject crate chest 0 0 0\nobject barrel chest 2 0 0\n"))}));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [speech_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():speech: load true", "log():speech: morphs Morph 1 hello Invalid INDEX",
                              "log():speech: voice 2.0", "log():speech: wave true",
                              "Unsupported controller type", "log():speech: control true false",
                              "log():speech: names INVALID INDEX INVALID",
                              "ELEMENT_VISIBLE: Can't find element with name [nothing] in model [crate]",
                              "log():speech: element false",
                              "Can't show object [crate] for sprite [nowhere]: Sprite NOT found",
                              "Can't hide object [crate] for sprite [nowhere]: Sprite NOT found",
                              "log():speech: sprite false false", "Can't find grid [chest]",
                              "log():speech: grid false false"}))
        << joined(log);
    // The event passes whenever the crate's animation is stepped with events (in view).
    EXPECT_TRUE(contains(log, "log():speech: callback crate waved")) << joined(log);
    EXPECT_TRUE(contains(log, "crate(wave)|+> action=waved")) << joined(log);
    EXPECT_TRUE(contains(log, "crate(wave)|+> footstep=left")) << joined(log);
    EXPECT_TRUE(inOrder(log, {"Can't play voice [hello] invisible object [barrel]",
                              "log():speech: hidden 0", "log():speech: saved true", "log():speech: loaded true"}))
        << joined(log);
    EXPECT_FALSE(contains(log, "Can't find resource for morph voice sound with name [hello]")) << joined(log);

    // The whole class in one table, on a live model and on one the load released.
    const std::vector<std::string> answers = {
        "classof Object", "hide true", "show true", "hide_sprite false", "show_sprite false", "highlight nil",
        "element_hide true", "element_show true", "element_visible true", "control nil", "add_control true",
        "sequence true", "face_sequence true", "sequence_idle true", "face_sequence_idle true", "voice 0",
        "anim_period 1.40", "anim_position 0", "anim_direction 1", "anim_speed 1", "teleport false",
        "set_texture true", "set_element_texture true", "unlink true", "link_object true", "action_count 0",
        "action_name INVALID INDEX", "element_count 1", "element_name body", "element_triangles 1",
        "element_materials 1", "current_lightset yard_default", "animation_count 1", "animation_name wave",
        "isOnPathGrid false", "isInCameraArea false", "action_valid false", "action_valid false",
        "look_distance 2", "walk_distance 2", "action_distance 2", "action_min_distance 2", "action_distance2D 2",
        "action_min_distance2D 2", "action_size2D 2"};
    std::vector<std::string> live;
    for (const std::string& a : answers)
        live.push_back("log():table: " + a);
    EXPECT_TRUE(inOrder(log, live)) << joined(log);
    EXPECT_TRUE(contains(log, "Required waypoint with name [nowhere] to execute TELEPORT for object [barrel]"));
    size_t released = 0;
    for (const std::string& line : log)
        released += line == "Object: object was released";
    // "classof" names the class of the handle; every other call is refused.
    EXPECT_EQ(released, answers.size() - 1 + 7) << "every method and property read; the 7 writes are refused too";
    EXPECT_TRUE(contains(log, "log():released: classof Object")) << joined(log);
    EXPECT_TRUE(contains(log, "log():released: hide nil")) << joined(log);
    EXPECT_TRUE(contains(log, "log():released: look_distance nil")) << joined(log);
    EXPECT_FALSE(contains(log, "DIFFERENT durations")) << joined(log);
}

} // namespace
} // namespace qm::test
