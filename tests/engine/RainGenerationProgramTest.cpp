// The real program traces a scene's rain map from above on "build_rain": on the recording
// backend nothing is drawn and every segment is empty; on OpenGL the floor's height comes
// back through the height shaders. The game never writes the rain data: an existing file is
// left as it was and a missing one is not made.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 90s;

// The scene is loaded in "game_start" and traced half a second later from a timer. The script then
// quits the game, so the tests can simply wait for the program to end.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('rain: load ' .. tostring(game:load('yard')))
  local d = timersAPI:getGlobal():create('driver', 0.5); d:setEvent(6, 'trace')
end
function trace(timer)
  log('rain: build ' .. tostring(world:build_rain()))
  world:quitGame()
end
)";

// A file that can't be opened gives an empty string, which the size and content checks below then
// report.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The yard: a 20 x 20 floor at height 0 and the rain setup.
bool buildPackage(ProgramRun& run)
{
    PackageWriter writer(0, 0);
    // Four corners and two triangles that share the diagonal from vertex 0 to vertex 2. All
    // heights are 0, which is why the expected bounds have no thickness in y.
    const char* floor = "source 0 0 0\nelement floor\n vertex -10 0 -10\n vertex 10 0 -10\n vertex 10 0 10\n"
                        " vertex -10 0 10\n triangle 0 2 1\n triangle 0 3 2\n";
    // The steps run from left to right and stop at the first failure, so the package is saved only
    // when every part went in. The order matters: the model is made before src/floor.mkz is read.
    return run.addScript(writer, "yard", kScript) &&
           writer.add({".mh4", "", "floor", fileBytes(run.makeData("model", "mh4", "floor", floor))}) &&
           writer.add({".mkz", "", "floor", fileBytes(run.native("src/floor.mkz"))}) &&
           writer.add({".ms4", "", "yard",
                       fileBytes(run.makeData("scene", "ms4", "yard", "name yard\nobject ground floor 0 0 0\n"))}) &&
           writer.add({".rain", "", "yard", fileBytes(run.makeData("rain", "rain", "yard", "user_min -50 -50 -50\n"))}) &&
           run.addSceneLighting(writer, "yard") && writer.save(run.native("bin/data/demo000.pak"));
}

// The log from the scene's load on, for failure messages.
std::string fromLoad(const std::vector<std::string>& log)
{
    std::string text;
    bool loaded = false;
    for (const std::string& line : log) {
        // Once set, the flag stays set, so the load line and all lines after it are kept. If the
        // scene was never loaded, the text is empty.
        loaded = loaded || line.rfind("log():rain: load", 0) == 0;
        if (loaded)
            text += line + "\n";
    }
    return text;
}

struct Traced {
    ProgramExit exit;
    std::vector<std::string> log;
};

// The backend is passed through the environment, which the started program inherits, and removed
// again so that it does not reach later runs. The log is read only after the program has ended.
Traced trace(ProgramRun& run, const char* backend)
{
    ::setenv("QM_GFX", backend, 1);
    Traced t;
    t.exit = run.run(kTimeout);
    ::unsetenv("QM_GFX");
    t.log = run.logMessages();
    return t;
}

// Per axis the larger minimum and the smaller maximum remain: x starts at -10, not -50, and ends
// at 10, not 100, while y shrinks to 0 at both ends. The package sets only user_min, so the 100s
// are not from its rain data.
const std::vector<std::string> kBounds = {"Detected scene bounds:", "min(-10.0,0.0,-10.0)", "max(10.0,0.0,10.0)",
                                          "Reduce to user bounds:", "user_min(-50.0,-50.0,-50.0)",
                                          "user_max(100.0,100.0,100.0)", "Generate rain for bounds:",
                                          "rain_min(-10.0,0.0,-10.0)", "rain_max(10.0,0.0,10.0)",
                                          "Prepare rain map render tracer (1x1)..."};

TEST(ProgramRainGeneration, OnTheRecordingBackendEverySegmentIsEmptyAndNothingIsWritten)
{
    ProgramRun run;
    run.install(true);
    ASSERT_TRUE(buildPackage(run));
    const Traced t = trace(run, "recording");
    ASSERT_TRUE(t.exit.exited) << "signal " << t.exit.signal;
    EXPECT_EQ(t.exit.code, 0);
    std::vector<std::string> expected = kBounds;
    expected.insert(expected.end(), {"rain map progress = 100%",
                                     "Rain map render tracer is DONE", "Stream save not possible in release exe"});
    // Two separate lists, because the order between the lines of one and the lines of the other is
    // not part of the test.
    EXPECT_TRUE(inOrder(t.log, expected)) << fromLoad(t.log);
    EXPECT_TRUE(inOrder(t.log, {"Fail to generate rain map", "log():rain: build false", "Exit"}))
        << fromLoad(t.log);
    // An empty segment's image is not saved.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(run.logPath()).parent_path() / "RainMap"));
}

TEST(ProgramRainGeneration, OnOpenGlTheFloorHeightIsTracedAndAnExistingDataFileIsKept)
{
    ProgramRun run;
    run.install(true);
    ASSERT_TRUE(buildPackage(run));
    const Traced first = trace(run, "opengl");
    ASSERT_TRUE(first.exit.exited) << "signal " << first.exit.signal;
    EXPECT_EQ(first.exit.code, 0);
    std::vector<std::string> expected = kBounds;
    expected.insert(expected.end(), {"rain map progress = 100%", "Rain map render tracer is DONE",
                                     "Stream save not possible in release exe"});
    EXPECT_TRUE(inOrder(first.log, expected)) << fromLoad(first.log);
    std::string dataFile;
    const std::string prefix = "Can't save rain data [yard] to file [";
    // The path is what stands between the prefix and the closing bracket: "... to file [/a/b]"
    // gives "/a/b". The final -1 drops the bracket.
    for (const std::string& line : first.log)
        if (line.rfind(prefix, 0) == 0)
            dataFile = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    ASSERT_FALSE(dataFile.empty()) << fromLoad(first.log);
    EXPECT_FALSE(std::filesystem::exists(dataFile)); // not made

    // The traced image: the whole floor at 10 above the base (10000 thousandths: 0, 39, 55).
    const std::string image = fileText((std::filesystem::path(run.logPath()).parent_path() / "RainMap" /
                                        "rain0_0.tga").string());
    // Collected only for the failure message, to show which images and logs were written when the
    // expected one is absent or has the wrong size.
    std::string found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.native(), error))
        if (entry.path().extension() == ".tga" || entry.path().extension() == ".log")
            found += entry.path().string() + "\n";
    // An 18-byte TGA header and 64 x 64 texels of 4 bytes make 16402 bytes. The loop below relies
    // on this size when it reads four bytes at each step.
    ASSERT_EQ(image.size(), 18u + 64u * 64u * 4u) << found;
    size_t floorTexels = 0;
    for (size_t at = 18; at < image.size(); at += 4) {
        const auto* p = reinterpret_cast<const uint8_t*>(image.data() + at);
        // The bytes are stored as blue, green, red, alpha. The height is split in base 255: 39 *
        // 255 + 55 = 10000. The lowest digit, in blue, may be off by one from rounding.
        floorTexels += p[3] == 255 && p[2] == 0 && p[1] == 39 && p[0] >= 54 && p[0] <= 56;
    }
    EXPECT_EQ(floorTexels, 64u * 64u);

    // A data file that exists is left as it was.
    std::filesystem::create_directories(std::filesystem::path(dataFile).parent_path());
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the second run starts.
    std::ofstream(dataFile, std::ios::binary) << "kept";
    const Traced second = trace(run, "opengl");
    EXPECT_EQ(second.exit.code, 0);
    EXPECT_TRUE(contains(second.log, "Stream save not possible in release exe"));
    EXPECT_EQ(fileText(dataFile), "kept");
}

} // namespace
} // namespace qm::test
