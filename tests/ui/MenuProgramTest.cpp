// The demo's menu of overlay images in the real program, headless on a fixed clock.
#include "ProgramRun.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

// Lines of the demo's menu, the handlers and the overlay's own complaints.
std::vector<std::string> menuLines(const std::vector<std::string>& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.find("demo: menu") != std::string::npos || line.find("demo: over") != std::string::npos ||
            line.find("demo: click") != std::string::npos || line.find("demo: load") != std::string::npos ||
            line.find("stillframe") != std::string::npos || line.find("Stillframe") != std::string::npos)
            lines.push_back(line);
    return lines;
}

TEST(MenuProgram, TheDemoMenuIsBuiltAndDrawnWithoutComplaint)
{
    ProgramRun run;
    run.install(true);
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    // The demo's timer ticks once a second: frames were drawn with the menu.
    const ProgramExit exit = run.runUntilLogged("log():demo: tick 2", kTimeout);
    ASSERT_TRUE(exit.exited) << exit;
    const auto lines = menuLines(run.logMessages());
    EXPECT_THAT(lines, ::testing::Contains("log():demo: menu shown 2")) << ::testing::PrintToString(lines);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Can't"), std::string::npos) << line;
}

} // namespace
} // namespace qm::test
