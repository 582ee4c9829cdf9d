/*
 * Checks a table of path strings in which a few settable input entries feed many derived ones.
 * setupFor fills it from an executable path and a user data folder, and setSlot changes an input
 * and rebuilds what depends on it. Inputs are lower-cased, and names used as path components are
 * stripped of characters that could change the folder. Paths use backslashes in the table, so the
 * fixture takes native() for real file access and engine() for expected values.
 */
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/paths/DerivedPaths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>

namespace qm {
namespace {

// A run-time root "Root" holding data.txt, with the executable in Root/Bin.
class AppPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log must be current before setupFor runs, because the tests read its messages back.
        Log::setCurrent(&log);
        std::filesystem::create_directories(folder.native() + "/Root/Bin");
        std::fclose(std::fopen((folder.native() + "/Root/data.txt").c_str(), "w"));
        base = folder.engine();
        // The cast keeps std::tolower defined for bytes above 127, which may be negative as plain
        // char.
        for (char& c : base)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    // The log is a member of the fixture, so the global pointer to it has to be cleared before it
    // is destroyed.
    void TearDown() override { Log::setCurrent(nullptr); }

    Log log;
    test::TempFolder folder;
    std::string base; // the temporary folder, lower-cased as the table keeps it
    AppPaths paths;
};

TEST_F(AppPathsTest, TableForAnExecutableBelowTheRoot)
{
    // The result tells the mode: 10 goes with the game mode message below, while a missing
    // executable name gives 17.
    ASSERT_EQ(paths.setupFor(folder.engine("Root\\Bin\\Game.EXE"), folder.engine("AppData")), 10);
    EXPECT_STREQ(paths.get(0), "game.exe");
    EXPECT_EQ(paths.get(1), base + "\\root");
    EXPECT_EQ(paths.get(AppPaths::kRulesFile), base + "\\root\\data.txt");
    EXPECT_EQ(paths.get(2), base + "\\root\\bin");
    EXPECT_STREQ(paths.get(AppPaths::kDrive), "c:");
    // "Games" keeps its capital, as does "Script Log" further down: folding applies to the inputs,
    // not to the text the derivation adds.
    const std::string user = base + "\\appdata\\Games\\game";
    EXPECT_EQ(paths.get(AppPaths::kUserFolder), user);
    EXPECT_EQ(paths.get(AppPaths::kSetupIni), user + "\\setup.ini");
    EXPECT_EQ(paths.get(AppPaths::kGameIni), base + "\\root\\bin\\game.ini");
    EXPECT_EQ(paths.get(AppPaths::kSaveFile), user + "\\save\\quicksave.jpg");
    EXPECT_EQ(paths.get(AppPaths::kExecutablePath), base + "\\root\\bin\\game.exe");
    EXPECT_EQ(paths.get(AppPaths::kLogFile), user + "\\log\\game.log");
    EXPECT_EQ(paths.get(96), user + "\\log\\game_error.log");
    EXPECT_EQ(paths.get(98), user + "\\log\\game~ Script Log.log");
    // The start time differs from run to run, so it is read back from the table instead of being
    // spelled out.
    const std::string backup = user + "\\log\\game.log\\backup\\" + paths.get(AppPaths::kStartTime);
    EXPECT_EQ(paths.get(104), backup + "\\backup.log");
    EXPECT_EQ(paths.get(112), backup + "\\backup_resource.log");
    EXPECT_EQ(paths.get(119), user + "\\.log\\var__value.xml");
    EXPECT_EQ(paths.get(120), user + "\\.log\\game__.cam");
    EXPECT_EQ(paths.get(122), base + "\\root\\bin\\.shaders\\.recompile.txt");

    auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Enter to game mode");
    // The log shows the path as it was passed in, with its capitals, unlike the table.
    EXPECT_EQ(records[1].text, "Executable launched from [" + folder.engine("Root\\Bin\\Game.EXE") + "]");
}

TEST_F(AppPathsTest, WithoutDataTxtOrAppDataFolder)
{
    // Without data.txt no root is found: entry 1 is empty and the rules file becomes a bare
    // relative name. The empty data folder puts the user folder beneath the executable's own.
    std::filesystem::remove(folder.native() + "/Root/data.txt");
    ASSERT_EQ(paths.setupFor(folder.engine("Root\\Bin\\game.exe"), ""), 10);
    EXPECT_STREQ(paths.get(1), "");
    EXPECT_STREQ(paths.get(AppPaths::kRulesFile), "data.txt");
    EXPECT_EQ(paths.get(AppPaths::kUserFolder), base + "\\root\\bin\\Games\\game");
}

TEST_F(AppPathsTest, NoExecutableName)
{
    EXPECT_EQ(paths.setupFor("", ""), 17);
    ASSERT_EQ(log.recordCount(), 1u);
    EXPECT_EQ(log.records()[0].text, "Cant access to executable name");
    EXPECT_EQ(log.records()[0].channel, LOG_ERROR);
}

TEST_F(AppPathsTest, InputChangesRebuildTheDerivedEntries)
{
    paths.setupFor(folder.engine("Root\\Bin\\game.exe"), "");
    // The title takes over from the executable name as the game's folder, folded to "my quest".
    paths.setSlot(AppPaths::kTitle, "My Quest");
    const std::string user = base + "\\root\\bin\\Games\\my quest";
    EXPECT_EQ(paths.get(AppPaths::kSetupIni), user + "\\setup.ini");

    paths.setSlot(AppPaths::kLanguage, "DE");
    const std::string bin = base + "\\root\\bin";
    EXPECT_EQ(paths.get(63), bin + "\\.texture\\locales\\de");
    EXPECT_EQ(paths.get(66), bin + "\\.sound\\voice\\de");
    EXPECT_EQ(paths.get(69), bin + "\\.movie\\locales\\de");
    EXPECT_EQ(paths.get(73), bin + "\\.text\\locales\\de");

    // Formatted text goes through the same folding as setSlot, so "Slot 1" is saved as "slot
    // 1.jpg".
    paths.setSlotFormatted(AppPaths::kSaveName, "%s", "Slot 1");
    EXPECT_EQ(paths.get(AppPaths::kSaveFile), user + "\\save\\slot 1.jpg");

    paths.setSlotFormatted(AppPaths::kShaderPackageName, "shaders.%04d", 35);
    EXPECT_EQ(paths.get(AppPaths::kShaderPackage), bin + "\\shaders.0035");
}

TEST_F(AppPathsTest, OutsideComponentsCannotLeaveTheirFolder)
{
    paths.setupFor(folder.engine("Root\\Bin\\game.exe"), "");
    const std::string saves = base + "\\root\\bin\\Games\\game\\save\\";
    struct Case { const char* name; bool accepted; const char* file; };
    // Separators, colons, wildcards, quotes and control characters each become one underscore; the
    // seven between a and b give seven. Dots survive, since ".._.._evil" without separators is a
    // single file name. The two chapter names would collide as "chapter1.jpg" if the extension
    // replaced what follows the last dot.
    const Case cases[] = {
        {"..\\..\\evil", true, ".._.._evil.jpg"},
        {"c:/x", true, "c__x.jpg"},
        {"a*?\"<>|\tb", true, "a_______b.jpg"},
        {"chapter1.1", true, "chapter1.1.jpg"}, // ".jpg" goes after the whole name
        {"chapter1.2", true, "chapter1.2.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paths.setSlot(AppPaths::kSaveName, c.name), c.accepted) << c.name;
        EXPECT_EQ(paths.get(AppPaths::kSaveFile), saves + c.file) << c.name;
    }
    // A refused or empty name leaves nothing to write through, not the previous save.
    for (const char* refused : {"..", ".", ""}) {
        // A valid name is stored first, so the empty entries below prove that the refused call
        // cleared it. A false result therefore does not mean that the table is unchanged.
        ASSERT_TRUE(paths.setSlot(AppPaths::kSaveName, "slot1"));
        EXPECT_FALSE(paths.setSlot(AppPaths::kSaveName, refused)) << refused;
        EXPECT_STREQ(paths.get(AppPaths::kSaveName), "") << refused;
        EXPECT_STREQ(paths.get(AppPaths::kSaveFile), "") << refused;
        EXPECT_STREQ(paths.get(89), "") << refused;
    }
    // The save folder does not depend on the save name and stays valid; substr only drops the
    // trailing backslash.
    EXPECT_EQ(paths.get(AppPaths::kUserSaveFolder), saves.substr(0, saves.size() - 1));
    EXPECT_TRUE(paths.setSlot(AppPaths::kTitle, "../up"));
    EXPECT_EQ(paths.get(AppPaths::kUserFolder), base + "\\root\\bin\\Games\\.._up");
    // Without a title no game folder remains: nothing falls back onto "Games" itself.
    EXPECT_FALSE(paths.setSlot(AppPaths::kTitle, ""));
    // These entries all lie below the title's folder, so they go empty together instead of closing
    // up around the missing component.
    for (int entry : {AppPaths::kUserFolder, AppPaths::kSetupIni, AppPaths::kUserSaveFolder, AppPaths::kSaveFile,
                      AppPaths::kLogFile, 96, 104, 112, 114, 119, 120})
        EXPECT_STREQ(paths.get(entry), "") << entry;
    // Nothing is lost for good: a new title brings the entries back.
    EXPECT_TRUE(paths.setSlot(AppPaths::kTitle, "Back"));
    EXPECT_EQ(paths.get(AppPaths::kSetupIni), base + "\\root\\bin\\Games\\back\\setup.ini");
    EXPECT_TRUE(paths.setSlot(AppPaths::kLanguage, "..\\..\\x"));
    EXPECT_EQ(paths.get(73), base + "\\root\\bin\\.text\\locales\\.._.._x");
}

// Rebuilding only what reads a changed entry gives the table a full rebuild gives.
TEST_F(AppPathsTest, RebuildMatchesAFullDerivation)
{
    paths.setupFor(folder.engine("Root\\Bin\\game.exe"), "");
    const std::string texts[] = {"", "Ab", "x.y", ".hidden", "d:\\Drive", "a/b\\c", "\"q\"", "ru", std::string(200, 'l')};
    // A fixed seed gives the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(7);
    for (int step = 0; step < 150; ++step) {
        const int index = int(random() % AppPaths::kInputCount);
        // The result is ignored because a refused text also changes the table, and the comparison
        // must hold then too.
        paths.setSlot(index, texts[random() % std::size(texts)]);
        std::array<std::string, AppPaths::kCount> full;
        // Inputs are copied from the table and the rest derived in ascending order, so entry i can
        // build on lower entries but sees higher ones as empty. Each is cut to 1023 characters
        // before later entries read it, as in the table itself. A new entry must therefore come
        // after those it reads.
        for (int i = 0; i < AppPaths::kCount; ++i)
            full[size_t(i)] = i < AppPaths::kInputCount ? paths.get(i) : derivePathEntry(i, full).substr(0, 1023);
        for (int i = AppPaths::kInputCount; i < AppPaths::kCount; ++i)
            ASSERT_EQ(paths.get(i), full[size_t(i)]) << "entry " << i << " after setting " << index;
    }
}

TEST_F(AppPathsTest, TextsAreCutAndIndexesChecked)
{
    EXPECT_TRUE(paths.setSlot(AppPaths::kTitle, "t")); // the dump folder lies in the user folder
    std::string deep;
    // The piece has ten characters, so the loop stops at exactly 3000, far beyond the 1023 that
    // are kept. The derived entry 118 is cut separately to the same length.
    while (deep.size() < 3000)
        deep += "component\\";
    EXPECT_TRUE(paths.setSlot(AppPaths::kVariableDumpName, deep));
    EXPECT_EQ(std::string(paths.get(AppPaths::kVariableDumpName)).size(), 1023u);
    EXPECT_EQ(std::string(paths.get(118)).size(), 1023u);
    // Indexes outside the settable inputs are refused, and reading entry 123 yields an empty
    // string rather than null.
    EXPECT_FALSE(paths.setSlot(39, "x"));
    EXPECT_FALSE(paths.setSlot(-1, "x"));
    EXPECT_STREQ(paths.get(123), "");
    // A fresh table already holds defaults before setupFor is called.
    EXPECT_STREQ(AppPaths().get(AppPaths::kDebugLanguage), "ru");
    EXPECT_STREQ(AppPaths().get(AppPaths::kDrive), "r:\\");
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(AppPathsSetup, UsesThisProgramAndTheXdgDataFolder)
{
    test::TempFolder folder;
    const std::string xdg = folder.native("xdg");
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv call below may invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    AppPaths paths;
    const int mode = paths.setup();
    // Restored before the first assertion: a failing ASSERT returns at once and would leave the
    // changed variable to later tests.
    old ? ::setenv("XDG_DATA_HOME", saved.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");

    ASSERT_EQ(mode, 10);
    // Ties the test to the name of its own program; renaming that target breaks it here.
    EXPECT_STREQ(paths.get(AppPaths::kExecutableName), "core_tests");
    EXPECT_TRUE(std::filesystem::is_directory(xdg));
    std::string expected = folder.engine("xdg");
    for (char& c : expected)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_STREQ(paths.get(AppPaths::kAppDataFolder), expected.c_str());
}

} // namespace
} // namespace qm
