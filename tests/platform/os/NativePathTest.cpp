/*
 * Checks the mapping between engine paths, which have drive letters, backslashes and Windows-1251
 * names, and native UTF-8 paths. Components found on disk take the spelling they have there, and
 * the rest are kept as given. The table of plain cases therefore uses a folder name that should
 * not exist.
 */
#include "platform/os/Cp1251.h"
#include "platform/os/NativePath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm::os {
namespace {

namespace fs = std::filesystem;

TEST(NativePath, DrivesSeparatorsAndRelativePaths)
{
    struct Case { const char* engine; const char* native; };
    // Drives c: and r: both map to the root, while doubled separators, "." and a trailing
    // separator drop out.
    const Case cases[] = {
        {"c:", "/"},
        {"C:\\", "/"},
        {"r:\\qm-no-such-dir\\x.txt", "/qm-no-such-dir/x.txt"},
        {"\\qm-no-such-dir\\\\a\\.\\b\\", "/qm-no-such-dir/a/b"},
        {"qm-no-such-dir/a", "qm-no-such-dir/a"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toNativePath(c.engine), c.native) << c.engine;
    EXPECT_EQ(fromNativePath("/home/u/x"), "c:\\home\\u\\x");
    // The root comes back without a backslash, and a relative path gets no drive.
    EXPECT_EQ(fromNativePath("/"), "c:");
    EXPECT_EQ(fromNativePath("rel//a/"), "rel\\a");
}

TEST(NativePath, ExistingComponentsAreFoundIgnoringCase)
{
    qm::test::TempFolder folder;
    fs::create_directories(folder.native("Data/Textures"));
    folder.makeFile("Data/Textures/Stone.DDS");
    EXPECT_EQ(toNativePath(folder.engine("data\\TEXTURES\\stone.dds")), folder.native("Data/Textures/Stone.DDS"));
    // A missing component is kept as given, below the existing ones that were found.
    EXPECT_EQ(toNativePath(folder.engine("DATA\\New\\file.txt")), folder.native("Data/New/file.txt"));
}

TEST(NativePath, Windows1251ComponentsMatchUtf8Names)
{
    qm::test::TempFolder folder;
    // "Сохранения/Игра.sav" on disk; the engine names it in lower-case Windows-1251.
    const std::string utf8Folder = "\xD0\xA1\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F";
    const std::string utf8File = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.sav";
    fs::create_directories(folder.native(utf8Folder));
    folder.makeFile(utf8Folder + "/" + utf8File);
    // The first byte, 0xF1, is U+0441 while the disk has U+0421, so a match needs both the change
    // of encoding and the folding of case.
    const std::string cp1251 = "\xF1\xEE\xF5\xF0\xE0\xED\xE5\xED\xE8\xFF\\\xE8\xE3\xF0\xE0.SAV";
    EXPECT_EQ(toNativePath(folder.engine(cp1251)), folder.native(utf8Folder + "/" + utf8File));
    EXPECT_EQ(fromNativePath(folder.native(utf8Folder)), folder.engine(utf8ToCp1251(utf8Folder)));
}

} // namespace
} // namespace qm::os
