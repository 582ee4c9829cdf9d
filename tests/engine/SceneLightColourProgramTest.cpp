// A point light loaded with its scene lights the model beside it: its colour reaches the
// shader constants of the recording card, the fixed-function card's device light, and the
// pixels OpenGL draws (read back through a save game's screenshot).
#include "ProgramRun.h"

#include "render/image/ImageBuffer.h"
#include "render/image/JpegCodec.h"
#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 120s;
const char* const kUserFolder = "data/Games/quenmire demo/";

// The lamp's colour, in halves so that every product stays exact.
const char* const kScene = "name glow\n"
                           "object slab glow_slab 0 0 0\n"
                           "light point lamp 8 0 1 -1.5 colour 1 0.5 0.25 lightset glow_default\n";

// A quad in front of the free camera, drawn from both sides, under a material that takes
// lights; its normal map (the demo panel's) points up, to the lamp.
const char* const kSlab = "source 0 0 0\n"
                          "element body\n"
                          " vertex -1 -1 0 0 1\n vertex 1 -1 0 1 1\n vertex 1 1 0 1 0\n vertex -1 1 0 0 0\n"
                          " triangle 0 1 2\n triangle 0 2 3\n triangle 2 1 0\n triangle 3 2 0\n"
                          " texture demo_panel\n"
                          " material 6\n";

// A light set that leaves the lamp's colour as it is: materials double the set's colours, and
// the lit pass multiplies by global, diffuse and ambient.
const char* const kLightSet = "exterior\n global 128 128 128\n main 128 128 128\n ambient 128 128 128\n"
                              " diffuse 128 128 128\n specular 0 0 0\n env 0 0 0\n";

const char* const kScript = R"(
function system_reset() end
function game_start()
  log('glow: load ' .. tostring(game:load('glow')))
  world.camera = 0
  log('glow: lamp ' .. world:light('glow.lamp'):classof())
  local t = timersAPI:getGlobal():create('shot', 0.5); t:setEvent(6, 'shoot')
end
function shoot(timer)
  log('glow: saved ' .. tostring(game:save('lit')))
  call('glow_done') -- its error message flushes the log
end
)";

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixed clock, sound in memory, the card and its transcript.
void useCard(ProgramRun& run, const char* card)
{
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    run.setEnvironment("QM_SOUND=memory");
    run.setEnvironment(std::string("QM_GFX=") + card);
    run.setEnvironment("QM_GFX_TRANSCRIPT=" + run.native("transcript.txt"));
}

// The fixed-function card gets the colour as a point light's diffuse, times the fixed
// pipeline's diffuse multiplier 1.5 (given as written); the shader card as the light's diffuse,
// pixel constant 3.
void expectLightColour(ProgramRun& run, const char* card, const std::string& fixedDiffuse, const std::string& colour)
{
    const std::string transcript = fileText(run.native("transcript.txt"));
    const std::string wanted = std::string(card) == "recording-fixed"
                                   ? "setLight(0, {type=1 diffuse=[" + fixedDiffuse + " "
                                   : "setPixelShaderConstantF(3, [" + colour + " 1])";
    EXPECT_NE(transcript.find(wanted), std::string::npos) << wanted;
}

class SceneLightColourProgram : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        run.install(true);
        PackageWriter writer(0, 0);
        ASSERT_TRUE(run.addScript(writer, "glow", kScript));
        const std::string slab = run.makeData("model", "mh4", "glow_slab", kSlab);
        ASSERT_TRUE(writer.add({".mh4", "", "glow_slab", fileBytes(slab)}));
        ASSERT_TRUE(writer.add({".mkz", "", "glow_slab", fileBytes(slab.substr(0, slab.size() - 3) + "mkz")}));
        for (const char* image : {"demo_panel", "demo_panel-n2"})
            ASSERT_TRUE(writer.add({".dds", "", image, builtFile(std::string("demo/images/") + image + ".dds")}));
        ASSERT_TRUE(run.addData(writer, "scene", "ms4", "glow", kScene));
        ASSERT_TRUE(run.addData(writer, "sky", "sky", "glow", "[day]\n(clear)\nskycolor 0 0 0\nhorizontcolor 0 0 0\n"));
        for (const char* name : {"glow_default", "glow_default-ffp"})
            ASSERT_TRUE(run.addData(writer, "lightset", "ls", name, kLightSet));
        ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
        useCard(run, GetParam());
        if (std::string(GetParam()) == "opengl")
            run.write(std::string(kUserFolder) + "setup.ini", "[video]\nres_width = 320\nres_height = 240\n");
    }

    void play()
    {
        const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [glow_done]", kTimeout);
        ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
        EXPECT_EQ(exit.code, 0);
        const std::vector<std::string> log = run.logMessages();
        ASSERT_TRUE(inOrder(log, {"log():glow: load true", "log():glow: lamp Light", "log():glow: saved true"}))
            << joined(log);
    }

    ProgramRun run;
};

TEST_P(SceneLightColourProgram, TheLampsColourReachesTheCard)
{
    play();
    expectLightColour(run, GetParam(), "1.5 0.75 0.375", "1 0.5 0.25");
}

INSTANTIATE_TEST_SUITE_P(RecordingCards, SceneLightColourProgram, ::testing::Values("recording", "recording-fixed"));

// The demo's own flow (the room loaded, saved and restored) on each card: the room's lamp
// (colour 1 0.8 0.6, range 8) lights its panel.
class DemoRoomLampProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoRoomLampProgram, TheRoomIsLitByItsLamp)
{
    ProgramRun run;
    run.install(true);
    const std::vector<uint8_t> ini = fileBytes(run.native("bin/game.ini"));
    run.write("bin/game.ini", std::string(ini.begin(), ini.end()) + "\n[game]\ndemo = yes\n");
    useCard(run, GetParam());
    const ProgramExit exit = run.run(kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    ASSERT_TRUE(inOrder(log, {"log():demo: load true demo_room", "log():demo: save true", "Exit from game."}))
        << joined(log);
    expectLightColour(run, GetParam(), "1.5 1.2 0.90000004", "1 0.8 0.6");
}

INSTANTIATE_TEST_SUITE_P(RecordingCards, DemoRoomLampProgram, ::testing::Values("recording", "recording-fixed"));

using SceneLightColourOnOpenGl = SceneLightColourProgram;

// The save's screenshot of the slab: lit by the lamp it takes the lamp's hue, red over green
// over blue, where a white or unlit slab would be grey.
TEST_P(SceneLightColourOnOpenGl, TheSlabShowsTheLampsColour)
{
    play();
    const std::vector<uint8_t> save = fileBytes(run.native(std::string(kUserFolder) + "save/lit.jpg"));
    ImageBuffer shot;
    ASSERT_TRUE(JpegCodec::loadJPEG(shot, save.data(), uint32_t(save.size()), false));
    // The brightest pixel by red, blue green red in memory.
    const uint8_t* brightest = shot.pixels();
    for (int32_t y = 0; y < shot.height(); ++y)
        for (int32_t x = 0; x < shot.width(); ++x) {
            const uint8_t* p = shot.pixels() + y * shot.rowBytes() + x * shot.bytesPerPixel();
            if (p[2] > brightest[2])
                brightest = p;
        }
    const int red = brightest[2], green = brightest[1], blue = brightest[0];
    EXPECT_GT(red, 96);
    EXPECT_GT(red, green + green / 3) << red << " " << green << " " << blue;
    EXPECT_GT(green, blue + blue / 3) << red << " " << green << " " << blue;
}

INSTANTIATE_TEST_SUITE_P(OpenGl, SceneLightColourOnOpenGl, ::testing::Values("opengl"));

} // namespace
} // namespace qm::test
