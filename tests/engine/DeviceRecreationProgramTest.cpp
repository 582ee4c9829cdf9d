// The real program loses its graphics device with a room loaded (a sky, a skinned model, an
// overlay of a masked image, a line of text, a movie image sized other than its frames and an
// image with a particle effect, bloom on): the device is re-created, or reset in place,
// everything comes back on it, the items keep their sizes, blur and particles, and the frames
// after, the first one included, draw what the frames before drew, each draw with the same
// transforms, textures and states, on each backend, without an error.
#include "ProgramRun.h"
#include "support/DrawStateTrace.h"

#include "render/image/ImageBuffer.h"
#include "render/image/JpegCodec.h"
#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 90s;
const char* const kUserFolder = "data/Games/quenmire demo/";

// The room loads from a queued call, as the game's loads do; the save's screenshot is the
// picture of the frame: one before the loss, one after.
const char* const kScript = R"(
function system_reset() end
function system_script_precompilation() end
function progress() end
function game_start()
  game.onStartProgress = 'progress'
  game.onProgress = 'progress'
  game.onFinishProgress = 'progress'
  game.onStartReload = 'progress'
  game.onFinishReload = 'reloaded'
  sendEvent('start')
end
function start()
  log('device: load ' .. tostring(game:load('yard')))
  world.weather = 2
  log('device: rain ' .. tostring(world:rain(true)))
  PIC = stillframe:create('pic')
  log('device: image ' .. tostring(PIC:set('menu_button')))
  log('device: mask ' .. tostring(PIC:setMask('menu_button')))
  LABEL = stillframe:create('label')
  LABEL.x = 300
  log('device: text ' .. tostring(LABEL:setText('Go on', 1, 'demo')))
  CLIP = stillframe:create('clip')
  log('device: video ' .. tostring(CLIP:setVideo('clip')))
  CLIP.x = 600
  CLIP.width = 160
  CLIP.height = 120
  CLIP.blur = 0
  -- Paused before they emit: the frames compared draw no sparks, whose number changes.
  log('device: clip particle ' .. tostring(CLIP:setParticle('flame') and CLIP:pauseParticle(true)))
  SPARK = stillframe:create('spark')
  SPARK.x = 450
  SPARK.y = 300
  log('device: spark ' .. tostring(SPARK:set('menu_button')))
  log('device: particle ' .. tostring(SPARK:setParticle('flame') and SPARK:pauseParticle(true)))
  local t = timersAPI:getGlobal():create('before', 0.3); t:setEvent(6, 'before')
end
function before(timer)
  if SAVED then return end
  SAVED = true
  log('device: saved before ' .. tostring(game:save('before')))
  local t = timersAPI:getGlobal():create('lose', 0.2); t:setEvent(6, 'lose')
end
function lose(timer)
  if LOST then return end
  LOST = true
  -- RESET: the device asks to be reset in place instead.
  log('device: lost ' .. tostring(RESET and probe:askReset() or probe:loseDevice()))
end
function reloaded()
  log('device: reloaded')
  log(string.format('device: size %dx%d blur %d particle %s', CLIP.width, CLIP.height, CLIP.blur,
                    tostring(CLIP:pauseParticle(true))))
  local t = timersAPI:getGlobal():create('after', 0.3); t:setEvent(6, 'after')
end
function after(timer)
  if DONE then return end
  DONE = true
  log('device: saved after ' .. tostring(game:save('after')))
  local t = timersAPI:getGlobal():create('done', 0.2); t:setEvent(6, 'done')
end
function done(timer)
  log('device: done')
end
)";

// Its stream carries blend weights: the fixed-function card gives each object a skinned copy.
const char* const kSkinned = "source 0 0 0\n"
                             "element body\n kind 5\n vertex -1 0 0 0 0\n vertex 1 0 0 1 0\n vertex 0 2 0 0 1\n"
                             " triangle 0 1 2\n bone root\n bone arm\n";

std::vector<uint8_t> movie(ProgramRun& run)
{
    const std::string path = run.native("clip.bik");
    const std::string command = std::string(QM_BINARY_DIR) + "/bin/qm-movie --frames 30 --rate 10 " + path;
    return std::system(command.c_str()) == 0 ? fileBytes(path) : std::vector<uint8_t>{};
}

std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The draw calls of each frame the device presented, in order: what was drawn and how many
// vertices and primitives.
std::vector<std::vector<std::string>> presentedFrameDraws(const std::vector<std::string>& transcript)
{
    std::vector<std::vector<std::string>> frames;
    std::vector<std::string> draws;
    for (const std::string& line : transcript) {
        if (line.rfind("draw", 0) == 0)
            draws.push_back(line);
        if (line.rfind("present(", 0) != 0)
            continue;
        if (line.ends_with("-> OK"))
            frames.push_back(draws);
        draws.clear();
    }
    return frames;
}

// The state at each draw of each frame the device presented, in order.
std::vector<std::vector<DrawState>> presentedFrameStates(const std::vector<std::string>& transcript)
{
    std::vector<std::vector<DrawState>> frames;
    DrawStateTrace trace;
    for (const std::string& line : transcript) {
        trace.feed(line);
        if (line.rfind("present(", 0) != 0)
            continue;
        std::vector<DrawState> draws = trace.take();
        if (line.ends_with("-> OK"))
            frames.push_back(std::move(draws));
    }
    return frames;
}

// The frames presented before the device was made again (or reset in place) and the frames
// after.
struct FramesAround {
    std::vector<std::vector<std::string>> before, after;
};

size_t renewalLine(const std::vector<std::string>& transcript)
{
    size_t made = 0;
    for (size_t i = 0; i < transcript.size(); ++i) {
        if (transcript[i].rfind("factory.createDevice(", 0) == 0 && ++made == 2)
            return i;
        if (transcript[i].rfind("reset(", 0) == 0 && transcript[i].ends_with("-> OK"))
            return i;
    }
    return transcript.size();
}

FramesAround framesAroundTheLoss(const std::vector<std::string>& transcript)
{
    const auto split = transcript.begin() + std::ptrdiff_t(renewalLine(transcript));
    return {presentedFrameDraws({transcript.begin(), split}), presentedFrameDraws({split, transcript.end()})};
}

// The state at a draw, the texture transforms aside: they scroll the sky's clouds with the time.
DrawState steady(DrawState state)
{
    std::erase_if(state.places, [](const auto& place) { return place.first.starts_with("setTransform(TEXTURE"); });
    return state;
}

// Each draw of a frame after the loss finds the device holding what it held at the same draw
// of the last frame before.
void expectSameStates(const std::vector<DrawState>& seen, const std::vector<DrawState>& last, const std::string& frame)
{
    ASSERT_EQ(seen.size(), last.size()) << frame;
    for (size_t d = 0; d < seen.size(); ++d)
        EXPECT_EQ(steady(seen[d]), steady(last[d]))
            << frame << ", draw " << d << " " << last[d].draw << ": " << steady(seen[d]).firstDifference(steady(last[d]))
            << " (after / before)";
}

ImageBuffer screenshot(ProgramRun& run, const std::string& save)
{
    const std::vector<uint8_t> bytes = fileBytes(run.native(std::string(kUserFolder) + "save/" + save + ".jpg"));
    ImageBuffer shot;
    EXPECT_TRUE(JpegCodec::loadJPEG(shot, bytes.data(), uint32_t(bytes.size()), false)) << save;
    return shot;
}

// The mean difference of the two pictures' channels over the upper half, the sky's, where no
// overlay item lies (0..255).
double skyDifference(const ImageBuffer& a, const ImageBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.width() == 0)
        return 255.0;
    double sum = 0.0;
    size_t count = 0;
    for (int32_t y = 0; y < a.height() / 2; ++y)
        for (int32_t x = a.width() / 2; x < a.width(); ++x)
            for (int32_t c = 0; c < 3; ++c) {
                const size_t at = size_t(y * a.rowBytes() + x * a.bytesPerPixel() + c);
                sum += std::abs(int(a.pixels()[at]) - int(b.pixels()[at]));
                ++count;
            }
    return sum / double(count);
}

// The log's lines of error severity (a line's severity stands before its first '|').
std::vector<std::string> errorLines(const ProgramRun& run)
{
    std::vector<std::string> out;
    for (const std::string& line : fileLines(run.logPath())) {
        const std::string severity = line.substr(0, line.find('|'));
        if (severity.find("Error") != std::string::npos)
            out.push_back(line);
    }
    return out;
}

// Losses inside a load's and a restore's progress reports: each re-creation runs once, its
// own release and restore (which report progress and redraw) start no other, and the load and
// the restore go on and succeed.
const char* const kLossInLoadScript = R"(
function system_reset() end
function system_script_precompilation() end
function game_start()
  game.onStartProgress = 'idle'
  game.onProgress = 'progress'
  game.onFinishProgress = 'idle'
  game.onStartReload = 'reloading'
  game.onFinishReload = 'idle'
  sendEvent('start')
end
function idle() end
function reloading() log('device: reloading') end
function progress()
  if ARMED then
    ARMED = false
    log('device: lost ' .. tostring(probe:loseDevice()))
  end
end
function start()
  ARMED = true
  log('device: load ' .. tostring(game:load('yard')))
  log('device: saved ' .. tostring(game:save('slot')))
  sendEvent('back')
end
function back()
  ARMED = true
  game:restore('slot')
  log('device: restored ' .. game.scene)
  local t = timersAPI:getGlobal():create('done', 0.3); t:setEvent(6, 'done')
end
function done(timer)
  log('device: done')
end
)";

class DeviceRecreationProgram : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { makePackage(kScript); }

    void makePackage(const std::string& script)
    {
        run.install(true, "quenmire_probe");
        std::ofstream(run.native("bin/data.txt"), std::ios::app) << ".bik >> movies\n";
        std::ofstream(run.native("bin/game.ini"), std::ios::app) << "\n[video]\npp_bloom = yes\n";
        const std::vector<uint8_t> clip = movie(run);
        ASSERT_FALSE(clip.empty());
        PackageWriter writer(0, 0);
        ASSERT_TRUE(run.addScript(writer, "device", script));
        ASSERT_TRUE(writer.add({".bik", "movie", "clip", clip, 0, false}));
        ASSERT_TRUE(writer.add({".dds", "", "menu_button", builtFile("demo/images/menu_button.dds")}));
        ASSERT_TRUE(writer.add({".font4", "", "demo", builtFile("demo/fonts/demo.font4")}));
        ASSERT_TRUE(writer.add({".dds", "", "demo", builtFile("demo/fonts/demo.dds")}));
        ASSERT_TRUE(run.addData(writer, "effect", "effect", "flame",
                                "name flame\nmax 50\nlayer sparks\n  velocity 0 1 0\n  lifetime 2\n  emission 0:20\n"));
        const std::string hero = run.makeData("model", "mh4", "hero", kSkinned);
        ASSERT_TRUE(writer.add({".mh4", "", "hero", fileBytes(hero)}));
        ASSERT_TRUE(writer.add({".mkz", "", "hero", fileBytes(hero.substr(0, hero.size() - 3) + "mkz")}));
        ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard", "name yard\nobject hero hero 0 0 5\n"));
        // A rainy sky over rain maps, a floor, its walk grid and a waypoint: a room that loads
        // without an error.
        ASSERT_TRUE(run.addData(writer, "sky", "sky", "yard", "[day]\n(rain)\nhorizontcolor 96 100 110\n"));
        ASSERT_TRUE(run.addData(writer, "rain", "rain", "yard",
                                "splash_texture demo_rain_splash\nstreak_texture demo_rain_streak\n"));
        ASSERT_TRUE(run.addData(writer, "raindata", "raindata", "yard",
                                "grid 2 2\norigin -10 0 -10\ncell 0 0 0\ncell 1 1 0\n"));
        for (const char* image : {"sky_main", "sky_clouds", "sky_rain", "sky_fog", "demo_rain_splash", "demo_rain_streak"})
            ASSERT_TRUE(writer.add({".dds", "", image, builtFile(std::string("demo/images/") + image + ".dds")}));
        ASSERT_TRUE(run.addData(writer, "physics", "fh4", "yard",
                                "rigit mesh ground flags static material stone\nvertex -20 0 -20\nvertex 20 0 -20\n"
                                "vertex -20 0 20\nvertex 20 0 20\ntriangle 0 2 1\ntriangle 1 2 3\n"));
        ASSERT_TRUE(writer.add({".fkz", "", "yard", fileBytes(run.native("src/yard.fkz"))}));
        ASSERT_TRUE(writer.add({".mat", "", "stone", builtFile("demo/scenes/stone.mat")}));
        ASSERT_TRUE(run.addData(writer, "wp", "wp", "yard",
                                "type Point\nid spawn\npose 0000803F0000000000000000000000000000803F0000000000000000"
                                "000000000000803F000000000000004000000000\n"));
        ASSERT_TRUE(run.addData(writer, "grid", "grid", "grid_yard", "lattice 12 10\ncell 1\n"));
        ASSERT_TRUE(run.addData(writer, "lightset", "ls", "yard_default", "exterior\n diffuse 255 128 0\n"));
        // The fixed-function card reads the light set made for it.
        ASSERT_TRUE(run.addData(writer, "lightset", "ls", "yard_default-ffp", "exterior\n diffuse 255 128 0\n"));
        ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));
        run.setEnvironment(std::string("QM_GFX=") + GetParam());
        run.setEnvironment("QM_GFX_TRANSCRIPT=" + run.native("transcript.txt"));
        if (std::string(GetParam()) == "opengl")
            run.write(std::string(kUserFolder) + "setup.ini", "[video]\nres_width = 320\nres_height = 240\n");
    }

    // Screens: the devices made, one at the start and one for each re-creation.
    void play(size_t screens = 2)
    {
        const ProgramExit exit = run.runUntilLogged("log():device: done", kTimeout);
        ASSERT_TRUE(exit.exited) << exit;
        EXPECT_EQ(exit.code, 0) << exit;
        const std::vector<std::string> log = run.logMessages();
        EXPECT_TRUE(inOrder(log, {"log():device: load true", "log():device: image true", "log():device: mask true",
                                  "log():device: text true", "log():device: video true",
                                  "log():device: clip particle true", "log():device: spark true",
                                  "log():device: particle true", "log():device: saved before true",
                                  "log():device: lost true", "log():device: reloaded",
                                  "log():device: size 160x120 blur 0 particle true",
                                  "log():device: saved after true"}))
            << joined(log);
        EXPECT_EQ(countStartingWith(log, "Screen ["), screens) << joined(log);
        // Skinned copies go straight to the pool that takes them.
        EXPECT_EQ(countStartingWith(log, "Failed allocate vertex stream"), 0u) << joined(log);
        EXPECT_EQ(errorLines(run), std::vector<std::string>{}) << joined(log);
    }

    ProgramRun run;
};

// The recording cards: the last frame before the loss and the frames after draw the same
// things, the sky dome's 800 vertices and 1,482 triangles among them.
TEST_P(DeviceRecreationProgram, TheFramesAfterTheNewDeviceDrawWhatTheFramesBeforeDrew)
{
    play();
    const FramesAround frames = framesAroundTheLoss(fileLines(run.native("transcript.txt")));
    ASSERT_GE(frames.before.size(), 2u);
    ASSERT_GE(frames.after.size(), 4u);
    const std::vector<std::string>& before = frames.before.back();
    EXPECT_NE(std::find(before.begin(), before.end(), "drawIndexedPrimitive(TRIANGLELIST, 0, 0, 800, 0, 1482) -> OK"),
              before.end());
    // The first frames after the new device may still be loading what they show; the last
    // ones draw as before (the save's own frame aside).
    EXPECT_EQ(frames.after[frames.after.size() - 2], before);
    EXPECT_EQ(frames.after.back(), before);
    // Each of those draws finds the device set as it was before the loss: transforms,
    // textures (named by how they were made), render, stage and sampler states.
    const std::vector<std::vector<DrawState>> states = presentedFrameStates(fileLines(run.native("transcript.txt")));
    ASSERT_EQ(states.size(), frames.before.size() + frames.after.size());
    const std::vector<DrawState>& last = states[frames.before.size() - 1];
    for (const size_t after : {frames.after.size() - 2, frames.after.size() - 1})
        expectSameStates(states[frames.before.size() + after], last, "frame " + std::to_string(after) + " after the loss");
}

// The first frame presented after the device was made again, or reset in place, draws what
// the last frame before the loss drew, and each draw finds the device holding what it held
// then: the states the frames before had left set are set again, not the renderer's defaults.
void expectFirstFrameAfterIsLastBefore(const std::vector<std::string>& transcript)
{
    const FramesAround frames = framesAroundTheLoss(transcript);
    ASSERT_GE(frames.before.size(), 2u);
    ASSERT_GE(frames.after.size(), 1u);
    EXPECT_EQ(frames.after.front(), frames.before.back());
    const std::vector<std::vector<DrawState>> states = presentedFrameStates(transcript);
    ASSERT_EQ(states.size(), frames.before.size() + frames.after.size());
    expectSameStates(states[frames.before.size()], states[frames.before.size() - 1], "the first frame after the loss");
}

TEST_P(DeviceRecreationProgram, TheFirstFrameOnTheNewDeviceIsTheLastFrameBefore)
{
    play();
    expectFirstFrameAfterIsLastBefore(fileLines(run.native("transcript.txt")));
}

INSTANTIATE_TEST_SUITE_P(RecordingCards, DeviceRecreationProgram, ::testing::Values("recording", "recording-fixed"));

// The device asks to be reset in place: the reset keeps it (no second device is made) and
// the first frame after it is the last frame before.
struct DeviceResetInPlace : DeviceRecreationProgram {
    void SetUp() override { makePackage(std::string("RESET = true\n") + kScript); }
};

TEST_P(DeviceResetInPlace, TheFirstFrameAfterTheResetIsTheLastFrameBefore)
{
    play(1);
    const std::vector<std::string> transcript = fileLines(run.native("transcript.txt"));
    EXPECT_EQ(std::count_if(transcript.begin(), transcript.end(),
                            [](const std::string& line) { return line.rfind("reset(", 0) == 0; }),
              1);
    expectFirstFrameAfterIsLastBefore(transcript);
}

INSTANTIATE_TEST_SUITE_P(RecordingCards, DeviceResetInPlace, ::testing::Values("recording", "recording-fixed"));

using DeviceRecreationOnOpenGl = DeviceRecreationProgram;

// What OpenGL draws after the loss is what it drew before: the sky keeps its colours.
TEST_P(DeviceRecreationOnOpenGl, ThePictureAfterTheLossIsThePictureBefore)
{
    // The OpenGL device, refused a reset while its objects live, asks for one: the renderer
    // releases them and resets it in place.
    play(1);
    const ImageBuffer before = screenshot(run, "before");
    const ImageBuffer after = screenshot(run, "after");
    EXPECT_LT(skyDifference(before, after), 2.0);
}

INSTANTIATE_TEST_SUITE_P(OpenGl, DeviceRecreationOnOpenGl, ::testing::Values("opengl"));

struct DeviceLossInProgress : DeviceRecreationProgram {
    void SetUp() override { makePackage(kLossInLoadScript); }
};

TEST_P(DeviceLossInProgress, EachLossRecreatesOnceAndTheLoadAndTheRestoreSucceed)
{
    const ProgramExit exit = run.runUntilLogged("log():device: done", kTimeout);
    ASSERT_TRUE(exit.exited) << exit;
    EXPECT_EQ(exit.code, 0) << exit;
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():device: lost true", "log():device: reloading", "log():device: load true",
                              "log():device: saved true", "log():device: lost true", "log():device: reloading",
                              "log():device: restored yard", "log():device: done"}))
        << joined(log);
    EXPECT_EQ(countStartingWith(log, "log():device: reloading"), 2u) << joined(log);
    // Made at the start and once after each loss.
    EXPECT_EQ(countStartingWith(log, "Screen ["), 3u) << joined(log);
    // The test room has no quest, which the restore reports; nothing else is an error.
    std::vector<std::string> errors = errorLines(run);
    std::erase_if(errors, [](const std::string& line) { return line.find("quest") != std::string::npos; });
    EXPECT_EQ(errors, std::vector<std::string>{}) << joined(log);
    // The frames after the restore draw the room: its sky dome among the draws.
    if (std::string(GetParam()) == "recording") {
        const std::vector<std::vector<std::string>> frames =
            presentedFrameDraws(fileLines(run.native("transcript.txt")));
        ASSERT_FALSE(frames.empty());
        const std::vector<std::string>& last = frames.back();
        EXPECT_NE(std::find(last.begin(), last.end(),
                            "drawIndexedPrimitive(TRIANGLELIST, 0, 0, 800, 0, 1482) -> OK"),
                  last.end());
    }
}

INSTANTIATE_TEST_SUITE_P(RecordingCards, DeviceLossInProgress, ::testing::Values("recording", "recording-fixed"));

} // namespace
} // namespace qm::test
