// The demo's name screen in the real program, headless: built from its variable table,
// then a name typed from the input file into the edit box; and the on-screen log.
#include "ProgramRun.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

// F8 opens the edit box; the text and the editing keys go to it, not to the key bindings.
const char* const kTypeAName = "5 key down F8\n"
                               "6 key up F8\n"
                               "10 text \"Bob\"\n"
                               "12 key down BACKSPACE\n"
                               "13 key up BACKSPACE\n"
                               "15 text \"y\"\n"
                               "20 key down RETURN\n"
                               "21 key up RETURN\n";

std::vector<std::string> demoLines(const std::vector<std::string>& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.rfind("log():demo: name", 0) == 0 || line.rfind("log():demo: console", 0) == 0 ||
            line.find("Unicode") != std::string::npos || line.find("Edit finished") != std::string::npos ||
            line.find("font") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// The demo played from the input file until it logs the line; its lines.
std::vector<std::string> play(const std::string& input, bool console, const std::string& last)
{
    ProgramRun run;
    run.install(true);
    if (console) {
        const std::vector<uint8_t> ini = fileBytes(run.native("bin/game.ini"));
        run.write("bin/game.ini", std::string(ini.begin(), ini.end()) + "\n[debug]\nconsole = yes\n");
    }
    run.write("input.txt", input);
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    const ProgramExit exit = run.runUntilLogged(last, kTimeout);
    EXPECT_TRUE(exit.exited) << exit;
    return demoLines(run.logMessages());
}

TEST(NameEntryProgram, ATypedNameReachesTheScript)
{
    const auto lines = play(kTypeAName, false, "Edit finished");
    EXPECT_TRUE(inOrder(lines, {"log():demo: name screen true", "log():demo: name edit true",
                                "log():demo: name [Boy]", "Edit finished"}))
        << ::testing::PrintToString(lines);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Can`t find font"), std::string::npos) << line;
}

// A character beyond U+FFFF comes from the window as one character: Backspace and Delete
// take it whole.
TEST(NameEntryProgram, ACharacterBeyondTheBasicRangeIsEditedWhole)
{
    const char* input = "5 key down F8\n6 key up F8\n"
                        "10 text \"ab\xF0\x9F\x98\x80\"\n"
                        "12 key down BACKSPACE\n13 key up BACKSPACE\n"
                        "20 key down RETURN\n21 key up RETURN\n"
                        "25 key down F8\n26 key up F8\n"
                        "30 text \"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\"\n"
                        "32 key down LeftArrow\n33 key up LeftArrow\n"
                        "35 key down DELETE\n36 key up DELETE\n"
                        "40 key down RETURN\n41 key up RETURN\n";
    const auto lines = play(input, false, "log():demo: name [?\?]");
    // The script's narrow text shows the kept character's two units as the code page's "?".
    EXPECT_TRUE(inOrder(lines, {"log():demo: name [ab]", "log():demo: name [?\?]"}))
        << ::testing::PrintToString(lines);
}

TEST(NameEntryProgram, TheConsoleShowsTheLogOnScreen)
{
    const auto lines = play("5 key down F8\n6 key up F8\n", true, "log():demo: console line shown true");
    EXPECT_TRUE(inOrder(lines, {"log():demo: name edit true", "log():demo: console line shown true"}))
        << ::testing::PrintToString(lines);
}

} // namespace
} // namespace qm::test
