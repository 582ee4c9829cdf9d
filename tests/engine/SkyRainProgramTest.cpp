// The real program on the recording backend draws a scene's sky on the dome and its rain
// around the camera: sky, rain setup and rain grid made by qm-mkdata, images by qm-image.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

const char* const kScript = R"(
function system_reset() end
function game_start()
  log('sky: load ' .. tostring(game:load('meadow')))
  world.weather = 2
  log('sky: rain ' .. tostring(world:rain(true)))
  local d = timersAPI:getGlobal():create('driver', 1.0); d:setEvent(6, 'finish')
end
function finish(timer)
  log('sky: weather ' .. world.weather)
  call('sky_done') -- its error message flushes the log
end
)";

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The draw calls of the transcript whose vertex and primitive counts end the line as given.
size_t countDraws(const std::string& transcript, const std::string& tail)
{
    std::istringstream lines(transcript);
    size_t n = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("drawIndexedPrimitive(", 0) == 0 && line.find(tail) != std::string::npos)
            ++n;
    return n;
}

TEST(ProgramSkyRain, TheSkyAndTheRainAreDrawnAroundTheCamera)
{
    ProgramRun run;
    run.install(true);
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "meadow", kScript));
    auto add = [&](const std::string& kind, const std::string& extension, const std::string& text) {
        return writer.add({"." + extension, "", "meadow", fileBytes(run.makeData(kind, extension, "meadow", text))});
    };
    ASSERT_TRUE(add("scene", "ms4", "name meadow\n"));
    ASSERT_TRUE(add("sky", "sky", "[day]\n(rain)\nhorizontcolor 96 100 110\ncloudscolor 120 125 135\n"));
    ASSERT_TRUE(add("rain", "rain", "splash_texture demo_rain_splash\nstreak_texture demo_rain_streak\n"));
    ASSERT_TRUE(add("raindata", "raindata", "grid 2 2\norigin -10 0 -10\ncell 0 0 0\ncell 1 1 0\n"));
    ASSERT_TRUE(writer.add(
        {".ls", "", "meadow_default", fileBytes(run.makeData("lightset", "ls", "meadow_default", "exterior\n"))}));
    for (const char* image : {"sky_main", "sky_clouds", "sky_rain", "sky_fog", "demo_rain_splash", "demo_rain_streak"})
        ASSERT_TRUE(writer.add({".dds", "", image, builtFile(std::string("demo/images/") + image + ".dds")}));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const std::string transcriptPath = run.native("transcript.txt");
    ::setenv("QM_GFX", "recording", 1);
    ::setenv("QM_GFX_TRANSCRIPT", transcriptPath.c_str(), 1);
    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [sky_done]", kTimeout);
    ::unsetenv("QM_GFX");
    ::unsetenv("QM_GFX_TRANSCRIPT");
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, {"log():sky: load true", "log():sky: rain true", "log():sky: weather 2"}))
        << ::testing::PrintToString(log);
    for (const std::string& m : log)
        for (const char* fault : {"rain map", "rain data", "sky [", "shadow", "Cannot allocate", "Can't allocate"})
            EXPECT_EQ(m.find(fault), std::string::npos) << m;

    const std::string transcript = fileText(transcriptPath);
    // The dome: 800 vertices, 1482 triangles, every frame.
    EXPECT_GT(countDraws(transcript, ", 800, 0, 1482)"), 5u);
    // The rain: the camera's cell has all 400 drops in both passes, its neighbours fewer.
    EXPECT_GT(countDraws(transcript, ", 1600, 0, 800)"), 5u);
    EXPECT_GT(countDraws(transcript, ", 1600, 0, 754)"), 5u);
}

} // namespace
} // namespace qm::test
