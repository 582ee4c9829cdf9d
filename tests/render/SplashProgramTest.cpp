// The program shows its splash at start: on the recording backend the first presented frame
// draws one textured quad; without the picture it draws nothing and the game still starts.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string, from which firstFrame makes an empty frame.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The calls of the first presented frame.
std::vector<std::string> firstFrame(const std::string& transcript)
{
    // Starting over at beginScene drops the calls made before the frame, such as those of device
    // setup. The result therefore runs from the last beginScene before the first present up to and
    // including that present.
    std::vector<std::string> frame;
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("beginScene()", 0) == 0)
            frame.clear();
        frame.push_back(line);
        if (line.rfind("present(", 0) == 0)
            return frame;
    }
    // Reached when nothing was presented. Callers assert that the frame is not empty, so this
    // cannot pass for a frame without draws.
    return {};
}

// Runs the installed program once on the given backend, stops it after its start has finished, and
// returns the first frame of its transcript.
std::vector<std::string> runOn(const char* backend, ProgramRun& run, bool withSplash)
{
    run.install(true);
    if (withSplash)
        std::filesystem::copy_file(std::filesystem::path(QM_BINARY_DIR) / "bin" / "splash_screen.dds",
                                   run.native("bin/splash_screen.dds"));
    ::setenv("QM_GFX", backend, 1);
    ::setenv("QM_GFX_TRANSCRIPT", run.native("transcript.txt").c_str(), 1);
    // Both variables have to be set by now, since the program gets its environment at launch.
    const pid_t pid = run.launch();
    // The checks in this function are EXPECT because a fatal assertion needs a function returning
    // void.
    EXPECT_TRUE(run.waitForLog("Engine initialization done", 60s));
    ProgramRun::terminate(pid);
    // The transcript is read only after the process has ended, when it is no longer being written.
    const ProgramExit exit = run.wait(pid, 60s);
    ::unsetenv("QM_GFX");
    ::unsetenv("QM_GFX_TRANSCRIPT");
    EXPECT_TRUE(exit.exited && exit.code == 0) << "signal " << exit.signal;
    return firstFrame(fileText(run.native("transcript.txt")));
}

size_t countStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    // Searching backwards from position 0 can match only at the start of the line, and each match
    // adds 1.
    size_t n = 0;
    for (const std::string& line : lines)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(SplashProgram, FirstFrameDrawsTheSplash)
{
    ProgramRun run;
    const std::vector<std::string> frame = runOn("recording", run, true);
    ASSERT_FALSE(frame.empty());
    // Two triangles make up the quad.
    EXPECT_EQ(countStarting(frame, "drawPrimitive(TRIANGLELIST, 0, 2) -> OK"), 1u) << ::testing::PrintToString(frame);
    EXPECT_EQ(countStarting(frame, "setTexture(0, tex"), 1u);
}

TEST(SplashProgram, WithoutThePictureNothingIsDrawnAndTheGameStarts)
{
    ProgramRun run;
    const std::vector<std::string> frame = runOn("recording", run, false);
    // Without this check a run that presented nothing would also count zero draws.
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(countStarting(frame, "drawPrimitive"), 0u);
    EXPECT_TRUE(contains(run.logMessages(), "Engine initialization done"));
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

TEST(SplashProgram, OpenGlBackendLoadsTheSplash)
{
    ProgramRun run;
    // The returned frame is not used: the test rests on the log and on the exit checks inside
    // runOn.
    runOn("opengl", run, true);
    for (const std::string& message : run.logMessages())
        EXPECT_EQ(message.find("splash_screen"), std::string::npos) << message; // no failure names it
    EXPECT_TRUE(contains(run.logMessages(), "Engine initialization done"));
}

} // namespace
} // namespace qm::test
