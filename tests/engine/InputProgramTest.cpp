// The demo played headless from an input file on a fixed clock.
#include "ProgramRun.h"

#include "engine/EngineInput.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

// A left click, then F5: quick save through the demo's binding in game.ini.
const char* const kClickThenQuickSave = "# frames from the first game-loop frame\n"
                                        "2 mouse button 0 down\n"
                                        "6 mouse button 0 up\n"
                                        "10 key down F5\n"
                                        "12 key up F5\n";

// The script's lines up to the quick save; the sound thread's lines run on real time.
std::vector<std::string> scriptLinesUntilQuickSave(const std::vector<std::string>& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        // rfind from position 0 can match only at the start of the line, so this is a prefix test.
        if (line.rfind("log():demo:", 0) != 0 || line.find("tone") != std::string::npos)
            continue;
        lines.push_back(line);
        // The quick save itself is kept and all after it is cut, so how far a run gets beyond that
        // point does not affect the comparison.
        if (line == "log():demo: onQuickSave")
            break;
    }
    return lines;
}

// Prepares a run to play the input text and hands the same run back, so that a start can be
// chained to it. The clock step is about a sixtieth of a second, which puts the F5 of frame 10
// about a sixth of a second into the game.
ProgramRun& played(ProgramRun& run, const std::string& input)
{
    run.install(true);
    run.write("input.txt", input);
    run.setEnvironment("QM_INPUT=scripted:" + run.native("input.txt"));
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    return run;
}

TEST(InputProgram, TheDemoPlaysTheSameFromAnInputFileEveryRun)
{
    std::vector<std::vector<std::string>> runs;
    // Each pass has a ProgramRun of its own, so the second cannot pick up the quick save of the
    // first.
    for (int i = 0; i < 2; ++i) {
        ProgramRun run;
        const ProgramExit exit = played(run, kClickThenQuickSave).runUntilLogged("log():demo: onQuickSave", kTimeout);
        ASSERT_TRUE(exit.exited) << exit;
        runs.push_back(scriptLinesUntilQuickSave(run.logMessages()));
    }
    // Checked before the two runs are compared, because two empty lists would be equal as well.
    EXPECT_TRUE(inOrder(runs[0], {"log():demo: game_start [Quenmire Demo]", "log():demo: onAction",
                                  "log():demo: onQuickSave"}))
        << ::testing::PrintToString(runs[0]);
    EXPECT_EQ(runs[0], runs[1]);
}

// The cursor starts at (100, 100) and moves 0.8 a device unit: onto "Start" at (500, 320).
const char* const kClickOnStart = "3 mouse move 500 275\n"
                                  "8 mouse button 0 down\n"
                                  "12 mouse button 0 up\n";

// The move lands on 100 + 500 * 0.8 = 500 and 100 + 275 * 0.8 = 320. It comes five frames before
// the press, so the hover is logged ahead of the button going down.
TEST(InputProgram, TheDemoMenuAnswersAHoverAndAClickOnStart)
{
    ProgramRun run;
    const ProgramExit exit = played(run, kClickOnStart).runUntilLogged("Success load scene [demo_room]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    const std::vector<std::string> log = run.logMessages();
    // The handlers ask for the load by a queued call, which runs it after the frame.
    EXPECT_TRUE(inOrder(log, {"log():demo: menu in stillframe mode", "log():demo: menu shown 2",
                              "log():demo: over menu_start", "log():demo: down menu_start",
                              "log():demo: click menu_start", "Start to load scene [demo_room]",
                              "Success load scene [demo_room]"}))
        << ::testing::PrintToString(log);
    // The ordered list above ignores extra lines, so a hover on the wrong entry or a refused load
    // has to be ruled out separately.
    EXPECT_FALSE(contains(log, "log():demo: over menu_quit"));
    EXPECT_EQ(countStartingWith(log, "Load NOT enabled"), 0u);
}

// An input text that must stop the program from starting, and a piece of the log line that tells
// why. The piece is searched for anywhere in a line, so it may begin in the middle of a path.
struct FailedStart {
    const char* input;
    const char* message;
};

TEST(InputProgram, ABadInputFileOrNoDeviceEndsTheStart)
{
    const FailedStart cases[] = {
        {"1 key down F5\n2 key sideways F5\n", "input.txt]: line 2: cannot read \"2 key sideways F5\""},
        {"init detach keyboard\ninit detach mouse\n", "Input devices not found"},
    };
    for (const FailedStart& c : cases) {
        ProgramRun run;
        // Uses run, not runUntilLogged: the program has to end by itself, with exit code 2.
        const ProgramExit exit = played(run, c.input).run(kTimeout);
        ASSERT_TRUE(exit.exited) << c.input;
        EXPECT_EQ(exit.code, 2) << c.input;
        const std::vector<std::string> log = run.logMessages();
        bool found = false;
        for (const std::string& line : log)
            found = found || line.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(log);
    }
}

// The bindings of setup.ini are read once at start: a bad one is reported once.
TEST(InputProgram, ABadBindingInSetupIniIsReportedOnce)
{
    ProgramRun run;
    played(run, kClickThenQuickSave);
    // Must be written before the program starts, since the bindings are not read again later.
    run.write("data/Games/quenmire demo/setup.ini", "[keys]\nforward_0 = KEY_WW\n");
    const ProgramExit exit = run.runUntilLogged("Engine initialization done", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    const std::vector<std::string> log = run.logMessages();
    EXPECT_EQ(countStartingWith(log, "Invalid enum value in INI variable [forward_0]: KEY_WW"), 1u) << joined(log);
}

TEST(InputProgram, FixedClockSteps)
{
    // Compared exactly, so the value has to be parsed as a double; a detour through float would
    // change it. A step of 1 is still accepted, while 0, 2, negative values, trailing letters and
    // a missing prefix are not. NaN is false in every ordered comparison, so a check for values
    // outside the range would let it through.
    EXPECT_EQ(parseFixedClock("fixed:0.0166667"), 0.0166667);
    EXPECT_EQ(parseFixedClock("fixed:1"), 1.0);
    for (const char* bad : {"fixed:", "fixed:0", "fixed:-1", "fixed:2", "fixed:0.1s", "real", "fixed:nan"})
        EXPECT_EQ(parseFixedClock(bad), std::nullopt) << bad;
}

} // namespace
} // namespace qm::test
