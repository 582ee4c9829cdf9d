// The demo on the OpenGL backend, headless, loads the whole shader package beside the program
// without a complaint.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

TEST(ProgramShaders, TheDemoLoadsTheShaderPackageSilently)
{
    ProgramRun run;
    run.install(true);
    ::setenv("QM_GFX", "opengl", 1);
    const pid_t pid = run.launch();
    ::unsetenv("QM_GFX");
    ASSERT_TRUE(run.waitForLog("Engine initialization done", 60s));
    ProgramRun::terminate(pid);
    const ProgramExit exit = run.wait(pid, 60s);
    EXPECT_TRUE(exit.exited && exit.code == 0) << "signal " << exit.signal;

    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& m) {
        // The log file shows the real path of the package.
        return m.starts_with("Loaded container render shaders from file [") && m.ends_with("/bin/shaders.0035]");
    })) << ::testing::PrintToString(log);
    for (const std::string& m : log) {
        for (const char* fault : {"Fail to load shaders", "Can't compile shader", "Cannot create", "Container render"})
            EXPECT_EQ(m.find(fault), std::string::npos) << m;
    }
}

} // namespace
} // namespace qm::test
