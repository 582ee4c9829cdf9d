// The real program with a speaking, animated character: a voice plays with its lip-sync
// track, an animation's action event reaches the script's callback, and every remaining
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
    return text + "event 2 4 action=waved\n";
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

std::string messages(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& line : log)
        text += line + "\n";
    return text;
}

TEST(SpeechProgram, ACharacterSpeaksAnimatesAndAnswersEveryObjectMethod)
{
    ProgramRun run;
    run.install(true, "quenmire_probe");
    const std::vector<uint8_t> voice = madeBy(run, "qm-ogg", "--seconds 2");
    ASSERT_FALSE(voice.empty());
    PackageWriter writer(0, 0);
    const std::string source = kScript;
    ASSERT_TRUE(writer.add({".lua", "", "speech", std::vector<uint8_t>(source.begin(), source.end())}));
    ASSERT_TRUE(writer.add({".ptxt4", "var", "globals", builtFile("demo/text/globals.ptxt4")}));
    ASSERT_TRUE(writer.add({".ptxt4", "loc", "locale", builtFile("demo/text/locale.ptxt4")}));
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
    ASSERT_TRUE(writer.add({".sky", "", "yard", fileBytes(run.makeData("sky", "sky", "yard", "[day]\n(clear)\nskycolor 1 1 1\n"))}));
    ASSERT_TRUE(writer.add({".ls", "", "yard_default",
                            fileBytes(run.makeData("lightset", "ls", "yard_default", "exterior\n diffuse 255 128 0\n"))}));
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
        << messages(log);
    EXPECT_TRUE(inOrder(log, {"log():speech: callback crate waved", "Can't play voice [hello] invisible object [barrel]",
                              "log():speech: hidden 0", "log():speech: saved true", "log():speech: loaded true"}))
        << messages(log);
    EXPECT_FALSE(contains(log, "Can't find resource for morph voice sound with name [hello]")) << messages(log);
    EXPECT_FALSE(contains(log, "DIFFERENT durations")) << messages(log);
}

} // namespace
} // namespace qm::test
