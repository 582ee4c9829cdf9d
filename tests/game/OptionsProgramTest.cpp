// The demo's options menu in the real program: what it applies is in setup.ini and in force
// after a restart.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;
constexpr const char* kSetupIni = "data/Games/quenmire demo/setup.ini";

// The value of a key of a section of an INI text, "" when there is none.
std::string iniValue(const std::string& text, const std::string& section, const std::string& key)
{
    size_t at = text.find("[" + section + "]\n");
    while (at != std::string::npos) {
        at = text.find('\n', at) + 1;
        if (at == 0 || at >= text.size() || text[at] == '[')
            return "";
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.rfind(key + " ", 0) == 0 && line.find(" = ") != std::string::npos)
            return line.substr(line.find(" = ") + 3);
    }
    return "";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


TEST(OptionsProgram, AppliedOptionsAreSavedAndInForceAfterARestart)
{
    ProgramRun run;
    run.install(true);
    run.write("input.txt", "4 key down Esc\n6 key up Esc\n");
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    ProgramExit exit = run.runUntilLogged("log():demo: options applied true", kTimeout);
    ASSERT_TRUE(exit.exited) << exit;
    // The shadows' default depends on the card.
    EXPECT_EQ(countStartingWith(run.logMessages(), "log():demo: options mouse 50.0 camera 50.0 music 40 gamma 50 "), 1u)
        << ::testing::PrintToString(run.logMessages());

    const std::string text = readFile(run.native(kSetupIni));
    EXPECT_EQ(iniValue(text, "mouse", "sense"), "75.00") << text;
    EXPECT_EQ(iniValue(text, "camera", "sense"), "20.00");
    EXPECT_EQ(iniValue(text, "sound", "music"), "0.25");
    EXPECT_EQ(iniValue(text, "video", "gamma"), "0.10");
    EXPECT_EQ(iniValue(text, "video", "shadows"), "soft");
    EXPECT_EQ(iniValue(text, "game", "subtitles"), "NO");
    EXPECT_EQ(iniValue(text, "keys", "mainmenu_0"), "Esc");

    // The second start reads them back; the demo logs them as the devices run with them.
    exit = run.runUntilLogged("log():demo: options mouse 75.0 camera 20.0 music 25 gamma 60 shadows 2 subtitles false",
                              kTimeout);
    ASSERT_TRUE(exit.exited) << exit;
}

} // namespace
} // namespace qm::test
