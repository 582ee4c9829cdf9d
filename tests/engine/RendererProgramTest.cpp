// The program on each graphics backend, headless: adapter, device and screen lines, and the
// frames the fixed-function recording card receives.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s; // the sanitizers make the start slow, more so on a busy two-core machine

// Sets one environment variable for the programs a test starts.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* old = ::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_.empty())
            ::unsetenv(name_);
        else
            ::setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    // Stays empty if the variable was not set before, and the destructor then removes it.
    std::string old_;
};

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BackendCase {
    const char* backend;
    const char* gameIniExtra;
    std::vector<std::string> expected;
};

// Runs the demo for a second of its fixed clock (its timer's first tick), sixty frames.
std::vector<std::string> runUntilFrames(ProgramRun& run)
{
    const ProgramExit exit = run.runUntilLogged("log():demo: tick 1", kTimeout);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the log.
    EXPECT_TRUE(exit.exited) << exit;
    EXPECT_EQ(exit.code, 0) << exit;
    return run.logMessages();
}

TEST(ProgramRenderer, StartsOnEveryBackend)
{
    const BackendCase cases[] = {
        {"opengl", "", {"Find video adapter...", "DirectX render device connected to [0:HAL]",
                        "Get video INI defaults"}},
        {"recording", "", {"Find video adapter...", "Found Video accelerator: [Recording Shader Model 2 Adapter 9800]",
                           "DirectX render device connected to [0:HAL]",
                           "Screen [22][75](2)+[0] (AA [0][0]) 1280x1024, 60 Hz, 32bit"}},
        {"recording-fixed", "\n[game]\nuseDesktopResolution = false\n",
         {"Find video adapter...", "Try connect to fixed pipeline",
          "DirectX render device connected to FIXED PIPELINE adapter [0:HAL]",
          "Screen [22][77](2)+[1] (AA [0][0]) 800x600, 60 Hz, 32bit"}},
    };
    // Each case gets its own installation, and the two variables are put back at the end of each
    // round, so no log, transcript or backend carries over to the next.
    for (const BackendCase& c : cases) {
        ProgramRun run;
        run.install(true);
        run.write("bin/game.ini", fileText(run.native("bin/game.ini")) + c.gameIniExtra);
        ScopedEnv backend("QM_GFX", c.backend);
        ScopedEnv transcript("QM_GFX_TRANSCRIPT", run.native("transcript.txt"));
        std::vector<std::string> expected = c.expected;
        expected.push_back("Engine initialization done");
        const std::vector<std::string> log = runUntilFrames(run);
        EXPECT_TRUE(inOrder(log, expected)) << c.backend << ::testing::PrintToString(log);
        // The OpenGL case lists no screen line, as its values are not fixed here; this checks that
        // there is one at all.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Screen [", 0) == 0; }))
            << c.backend;
    }
}

TEST(ProgramRenderer, FixedCardFramesClearPillarBoxAndLoadTheRamp)
{
    ProgramRun run;
    run.install(true);
    run.write("bin/game.ini", fileText(run.native("bin/game.ini")) + "\n[game]\nuseDesktopResolution = false\n");
    ScopedEnv backend("QM_GFX", "recording-fixed");
    ScopedEnv transcript("QM_GFX_TRANSCRIPT", run.native("transcript.txt"));
    runUntilFrames(run);
    std::vector<std::string> frame;
    int frames = 0;
    std::istringstream lines(fileText(run.native("transcript.txt")));
    for (std::string line; std::getline(lines, line);) {
        // Keeps the call without its result: "endScene() -> x" becomes "endScene()". A line
        // without an arrow is kept whole.
        const std::string call = line.substr(0, line.find(" -> "));
        // A frame starts afresh here, so calls made between a present and the next scene are not
        // counted for either frame.
        if (call == "beginScene()")
            frame.clear();
        frame.push_back(call);
        if (call.rfind("present(", 0) != 0)
            continue;
        // The first viewport covers the whole screen, so the clear also reaches the side bars. The
        // picture is then narrowed to 5:4: 600 * 5 / 4 = 750 wide, which leaves (800 - 750) / 2 =
        // 25 on each side.
        const std::vector<std::string> expected = {"beginScene()", "setViewport({0 0 800x600 z=0..1})",
                                                   "clear([], 0x00000003, 0x00000000, 1, 0)",
                                                   "setViewport({25 0 750x600 z=0..1})", "endScene()",
                                                   "present(null, null)"};
        EXPECT_TRUE(inOrder(frame, expected)) << ::testing::PrintToString(frame);
        EXPECT_TRUE(std::any_of(frame.begin(), frame.end(),
                                [](const std::string& l) { return l.rfind("setGammaRamp(0, 1, ", 0) == 0; }));
        ++frames;
    }
    // Without a lower limit, an empty transcript would pass, since the checks above run only when
    // a present is found.
    EXPECT_GE(frames, 5);
}

} // namespace
} // namespace qm::test
