// The whole demo game played headless from an input file on a fixed clock: the menu's Start,
// the room with its dialog, the door's hotspot, a quick save and a restore, a typed name, an
// applied option, game over and the script's quit; on the recording backend and once on
// OpenGL under the offscreen driver. What each card draws of the room is checked too.
#include "DemoRoomDraws.h"
#include "HeardTone.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Unloaded the game plays through in well under a minute (software OpenGL on a small
// screen too); the limits only stop a hung run on a busy shared machine.
constexpr auto kTimeout = 120s;
constexpr auto kOpenGlTimeout = 180s;
const char* const kUserFolder = "data/Games/quenmire demo/";

// The demo's own input: the click on Start, then the player's round of a door click, F5, a
// typed name and Esc over and over; each counts only once the game has reached its step.
const char* const kPlayInput = QM_BINARY_DIR "/bin/demo_play.txt";

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of key in [section] of an INI text, blanks around '=' dropped.
std::string iniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[') {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (current != section || equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        name.erase(name.find_last_not_of(' ') + 1);
        if (name == key)
            return line.substr(line.find_first_not_of(' ', equals + 1));
    }
    return {};
}

// The loading progress the demo's handler logged, one list for each loading run.
std::vector<std::vector<double>> progressRuns(const std::vector<std::string>& log)
{
    const std::string value = "log():demo: loading progress ";
    std::vector<std::vector<double>> runs;
    for (const std::string& line : log) {
        if (line == "log():demo: loading starts")
            runs.emplace_back();
        else if (line.rfind(value, 0) == 0 && !runs.empty())
            runs.back().push_back(std::stod(line.substr(value.size())));
    }
    return runs;
}

// The messages of the log's Error and SysError lines.
std::vector<std::string> errorMessages(const std::string& path)
{
    std::istringstream in(fileText(path));
    std::vector<std::string> errors;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (const std::string severity : {" Error    | ", " SysError | "})
            if (const size_t at = line.find(severity); at != std::string::npos && at < 40)
                errors.push_back(line.substr(at + severity.size()));
    }
    return errors;
}

// The errors the demo provokes on purpose, by their beginnings.
const std::vector<std::string> kProvokedErrors = {
    // The script plays the tone again through its handle once the tone has deleted itself.
    "Sound: object was released",
    // The dialog's voice commands name no voice of their own: stored without data, which
    // the reader reports once for each.
    "Invalid dialog command data type",
};

bool provoked(const std::string& message)
{
    return std::any_of(kProvokedErrors.begin(), kProvokedErrors.end(),
                       [&](const std::string& start) { return message.rfind(start, 0) == 0; });
}

// The milestones and the engine's own lines of one whole game, in order.
const std::vector<std::string> kGame = {
    "log():demo: menu shown 2",
    "log():demo: menu table true",
    "log():demo: click menu_start",
    "Start to load scene [demo_room]",
    "log():demo: loading starts",
    "log():demo: loading progress 0",
    "log():demo: loading finished",
    "Success load scene [demo_room]",
    "log():demo: room demo_room fire true",
    "log():demo: hero walks true",
    "log():demo: main character true",
    "Switch current screen to [main]",
    "Set camera mode to [2d]. Now camera in [2d]",
    "Assign camera position to screen [main]",
    "log():demo: camera 9 screen main (3 elements, door=open true)",
    "log():demo: movie true 160x80",
    "log():demo: door locked",
    "log():demo: trigger trig_door true",
    "log():demo: hero to door_front true",
    "log():demo: hero entered trig_door (1 inside)",
    "log():demo: hero arrived at door_front",
    "log():demo: dialog play true",
    "log():demo: dialog started demo.intro",
    "--------- phrase 1 -------",
    "Success executed dialog command [voice]: phrase 1 [demo.intro][intro]",
    "Success executed dialog command [camera]: phrase 1 [demo.intro][intro]",
    "log():demo: subtitle hero greeting [Hello, traveller. The door is locked.]",
    "log():demo: dialog step greeting",
    "Dialog: Stopped voice [demo.intro.greeting]",
    "log():demo: subtitle end greeting",
    "--------- phrase 2 -------",
    "log():demo: subtitle hero farewell [Take the key.]",
    "log():demo: subtitle end farewell",
    "--------- phrase 3 -------",
    "log():demo: dialog finished -2",
    "log():demo: click door",
    "log():demo: door opened with the key",
    "log():demo: door open",
    "log():demo: screen main (3 elements, door=open true)",
    "log():demo: quick save true scene demo_room door open/0 trigger 1 cursor 500,320 phrase -2",
    "log():demo: saves [quick]",
    "log():demo: changed scene demo_room door broken/-1 trigger 0 cursor 10,10 phrase false",
    std::string(35, '-') + " LOAD GAME [quick] " + std::string(45, '-'),
    std::string(35, '-') + " SUCCESS LOADED GAME [quick] " + std::string(45, '-'),
    "log():demo: restored 1 demo_room",
    "log():demo: as saved true",
    "log():demo: name edit true",
    "log():demo: name [Ann]",
    "Write INI file to [",
    "log():demo: options applied true",
    "----------------- Finalize current game ----------------------",
    "Reset globals variables values",
    "------------ Current game successfully finalized -------------",
    "log():demo: game over true []",
    "log():demo: quit",
    "Called exit from script",
    "Exit from game.",
};

// The frames of a list that failed a check: how many, and the first few.
std::string frameList(const std::vector<size_t>& frames)
{
    std::ostringstream out;
    out << frames.size() << " frames:";
    for (size_t i = 0; i < frames.size() && i < 8; ++i)
        out << " " << frames[i];
    return out.str();
}

// The room as the recording card received it, from the room's load to the restore and after
// it (each a run of frames after loading frames that draw nothing): the screen "main" with its
// backdrop and the door's picture, the hero in every frame, the subtitles while the dialog
// speaks (one of them over the screen), and no sky where the screen is shown.
void expectRoomDrawn(const std::string& transcript)
{
    const std::vector<FrameDraws> frames = transcriptFrames(transcript);
    const std::vector<std::pair<size_t, size_t>> runs = drawingRuns(frames);
    ASSERT_GE(runs.size(), 3u) << "the menu, the room, the restored room: " << frames.size() << " frames";
    const auto [first, restore] = runs[runs.size() - 2];
    const auto [restored, end] = runs.back();
    std::vector<size_t> noHero, screenWrong, spoken, together, restoredWrong;
    size_t screen = 0;
    for (size_t i = first; i < restore; ++i) {
        const FrameDraws& f = frames[i];
        if (f.hero != 1)
            noHero.push_back(i);
        if (f.backdrop > 0 && (++screen, f.doorSprite != 1 || f.sky != 0))
            screenWrong.push_back(i);
        if (f.subtitle > 0)
            spoken.push_back(i);
        if (f.backdrop > 0 && f.doorSprite > 0 && f.hero > 0 && f.subtitle > 0)
            together.push_back(i);
    }
    for (size_t i = restored; i < end; ++i) {
        const FrameDraws& f = frames[i];
        if (f.backdrop != 1 || f.doorSprite != 1 || f.hero != 1 || f.sky != 0 || f.subtitle != 0)
            restoredWrong.push_back(i);
    }
    EXPECT_TRUE(noHero.empty()) << "no hero in " << frameList(noHero);
    EXPECT_TRUE(screenWrong.empty()) << "the screen without its door or with the sky in " << frameList(screenWrong);
    // The dialog's camera shows the room without its screen for a second.
    EXPECT_GE(screen * 4, (restore - first) * 3) << screen << " of " << restore - first << " frames";
    EXPECT_GE(spoken.size(), 60u);
    EXPECT_FALSE(together.empty());
    EXPECT_GE(end - restored, 10u);
    EXPECT_TRUE(restoredWrong.empty()) << "after the restore, not the screen with the door and the hero in "
                                       << frameList(restoredWrong);
}

// What OpenGL showed, every tenth frame read back: at the door, the screen with the shut
// door's picture, the hero, the fire and a subtitle; after the restore (frames that show no
// room lie between), the screen with the open door and the hero. The save's picture shows
// the screen too.
void expectRoomShown(const std::string& shots, const std::vector<uint8_t>& save)
{
    const std::vector<ShotView> views = readShots(shots);
    const auto atDoor = std::find_if(views.begin(), views.end(), [](const ShotView& v) {
        return v.room && v.doorShut && v.hero && v.fire && v.subtitle;
    });
    ASSERT_TRUE(atDoor != views.end()) << describe(views);
    const auto loading = std::find_if(atDoor, views.end(), [](const ShotView& v) { return !v.room; });
    const auto restored = std::find_if(loading, views.end(), [](const ShotView& v) { return v.room; });
    ASSERT_TRUE(restored != views.end()) << describe(views);
    EXPECT_TRUE(restored->doorOpen && restored->hero && !restored->subtitle) << describe(views);
    std::string seen;
    EXPECT_TRUE(savePictureShowsTheRoom(save, seen)) << seen;
}

using LogCheck = std::function<void(const std::vector<std::string>&)>;

void playWholeGame(const char* graphics, ProgramRun::Seconds timeout, const char* sound = "memory",
                   const LogCheck& checkLog = {})
{
    ProgramRun run;
    run.install(true);
    run.setEnvironment(std::string("QM_INPUT=scripted:") + kPlayInput);
    run.setEnvironment("QM_CLOCK=fixed:0.0166667");
    run.setEnvironment(std::string("QM_GFX=") + graphics);
    run.setEnvironment(std::string("QM_SOUND=") + sound);
    const bool memorySound = std::string(sound) == "memory";
    const std::string capture = run.native("mixed.raw");
    if (memorySound)
        run.setEnvironment("QM_SOUND_CAPTURE=" + capture);
    const bool openGl = std::string(graphics) == "opengl";
    if (openGl)
        run.write(std::string(kUserFolder) + "setup.ini", "[video]\nres_width = 400\nres_height = 300\n");
    const std::string shots = run.native("shots");
    const std::string transcript = run.native("transcript.txt");
    std::filesystem::create_directories(shots);
    run.setEnvironment(openGl ? "QM_FRAME_SHOTS=10:" + shots : "QM_GFX_TRANSCRIPT=" + transcript);
    const pid_t pid = run.launch();
    const ProgramExit exit = run.wait(pid, timeout);
    ASSERT_FALSE(exit.timedOut);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);
    const std::string errors = run.errorOutput(pid);
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;

    const std::vector<std::string> log = run.logMessages();
    EXPECT_TRUE(inOrder(log, kGame)) << joined(log);
    if (checkLog)
        checkLog(log);
    EXPECT_EQ(countStartingWith(log, "log():demo: quick save"), 1u);
    EXPECT_EQ(countStartingWith(log, "log():demo: name ["), 1u);
    EXPECT_EQ(countStartingWith(log, "log():demo: options applied"), 1u);
    EXPECT_EQ(countStartingWith(log, "Load NOT enabled"), 0u);
    EXPECT_EQ(countStartingWith(log, "Game over NOT"), 0u);
    // The 2d camera takes the screen sprite's placement without asking it for a world matrix.
    EXPECT_EQ(countStartingWith(log, "Game object error [main]"), 0u) << joined(log);
    // The hidden screen keeps its model through the resource sweep, so the swap finds its elements.
    EXPECT_EQ(countStartingWith(log, "ELEMENT_"), 0u);
    // The restore pops the scene with the trigger the script disabled: it is not popped twice.
    EXPECT_EQ(countStartingWith(log, "Can't pop physics trigger"), 0u);
    EXPECT_EQ(countStartingWith(log, " Cannot pop physics scene"), 0u);

    // The room's load and the restore: the progress never goes back and ends at exactly 1.
    const std::vector<std::vector<double>> runs = progressRuns(log);
    EXPECT_EQ(runs.size(), 2u) << joined(log);
    for (const std::vector<double>& values : runs) {
        ASSERT_FALSE(values.empty()) << joined(log);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << joined(log);
        EXPECT_EQ(values.back(), 1.0) << joined(log);
    }
    // A player's run logs no error the demo does not provoke on purpose.
    std::vector<std::string> unexpected;
    for (const std::string& message : errorMessages(run.logPath()))
        if (!provoked(message))
            unexpected.push_back(message);
    EXPECT_TRUE(unexpected.empty()) << joined(unexpected);

    // The save's structure, as qm-savedump reads it.
    const std::string dump = run.native("dump.txt");
    const std::string command =
        "'" QM_BINARY_DIR "/bin/qm-savedump' '" + run.native(std::string(kUserFolder) + "save/quick.jpg") + "' > '" + dump + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string parts = fileText(dump);
    // The fixed-function card's screenshot target is a power of two (256x256), not 240x180.
    const char* screenshot = std::string(graphics) == "recording-fixed" ? "screenshot 256x256" : "screenshot 240x180";
    for (const char* part : {"part jpeg     offset          0", "part header   offset", "part block    offset",
                             "part trailer  offset", screenshot, "scene [demo_room]",
                             "onProgress [onDemoProgress]", "onStartProgress [onDemoLoadStart]",
                             "onFinishProgress [onDemoLoadFinish]"})
        EXPECT_NE(parts.find(part), std::string::npos) << part << " in:\n" << parts;

    // The options the game applied, in setup.ini.
    const std::string setup = fileText(run.native(std::string(kUserFolder) + "setup.ini"));
    EXPECT_EQ(iniValue(setup, "mouse", "sense"), "75.00") << setup;
    EXPECT_EQ(iniValue(setup, "camera", "sense"), "20.00");
    EXPECT_EQ(iniValue(setup, "sound", "music"), "0.25");
    EXPECT_EQ(iniValue(setup, "video", "shadows"), "soft");
    EXPECT_EQ(iniValue(setup, "game", "subtitles"), "NO");
    EXPECT_EQ(iniValue(setup, "keys", "qsave_0"), "F5");

    if (openGl)
        expectRoomShown(shots, fileBytes(run.native(std::string(kUserFolder) + "save/quick.jpg")));
    else
        expectRoomDrawn(transcript);

    // The room hums on its screen (the 2d camera's mode asks no zone): after the restore, to
    // the game's end.
    if (memorySound) {
        const ToneCount tone = tenthsWithTone(capture, 440.0, 0.4);
        EXPECT_EQ(tone.tenths, 4);
        EXPECT_EQ(tone.heard, tone.tenths);
    }
}

TEST(WholeGameProgram, TheDemoIsPlayedThroughOnTheRecordingBackend)
{
    playWholeGame("recording", kTimeout);
}

// The fixed-function card loads the "-ffp" variants of the room's light sets.
TEST(WholeGameProgram, TheDemoIsPlayedThroughOnTheFixedFunctionCard)
{
    playWholeGame("recording-fixed", kTimeout);
}

TEST(WholeGameProgram, TheDemoIsPlayedThroughOnOpenGl)
{
    playWholeGame("opengl", kOpenGlTimeout);
}

// SDL's output (its dummy driver) follows the fixed clock as the memory one does: the dialog's
// two voices of a second each end after their length in frames, however fast the frames run,
// so that the dialog spans three of the demo's one-second ticks, as on the memory output.
TEST(WholeGameProgram, TheDemoIsPlayedThroughWithSdlSound)
{
    playWholeGame("recording", kTimeout, "sdl", [](const std::vector<std::string>& log) {
        const auto started = std::find(log.begin(), log.end(), "log():demo: dialog started demo.intro");
        const auto finished = std::find(started, log.end(), "log():demo: dialog finished -2");
        ASSERT_NE(finished, log.end()) << joined(log);
        const auto ticks = std::count_if(started, finished, [](const std::string& line) {
            return line.rfind("log():demo: tick ", 0) == 0;
        });
        EXPECT_LE(ticks, 4) << joined(log);
    });
}

} // namespace
} // namespace qm::test
