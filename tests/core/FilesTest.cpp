/*
 * Runs the file helpers against a real temporary folder, checking results through std::filesystem
 * as well as through the helpers themselves. Paths go in with backslashes via folder.engine, while
 * folder.native gives the same place for direct checks. Saving creates the missing folders first,
 * then writes the stream either plain or packed.
 */
#include "core/file/Directories.h"
#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;

TEST(Files, CreatesTheMissingFoldersAboveAFile)
{
    test::TempFolder folder;
    fs::create_directory(folder.native() + "/A");
    // "a" exists as "A": found case-insensitively; "b" and "c" are created.
    EXPECT_TRUE(createMissingDirectories(FilePath(folder.engine("a\\b\\c\\file.txt"))));
    EXPECT_TRUE(fs::is_directory(folder.native() + "/A/b/c"));
    EXPECT_FALSE(fs::exists(folder.native() + "/A/b/c/file.txt"));
    EXPECT_TRUE(createDirectoriesForFile(folder.engine("a\\b\\c\\file.txt"))); // all there already
}

TEST(Files, FolderCreationFailures)
{
    test::TempFolder folder;
    // Creation fails when there is no folder part, when the path is empty and when a relative path
    // starts at a folder that does not exist.
    EXPECT_FALSE(createMissingDirectories(FilePath("file.txt")));
    EXPECT_FALSE(createMissingDirectories(FilePath("")));
    EXPECT_FALSE(createMissingDirectories(FilePath("qm-nowhere-x\\y\\file.txt")));
    std::FILE* f = std::fopen((folder.native() + "/plain").c_str(), "w");
    std::fclose(f);
    // A plain file stands where a folder is needed, so nothing can be created beneath it.
    EXPECT_FALSE(createMissingDirectories(FilePath(folder.engine("plain\\sub\\file.txt"))));
    EXPECT_TRUE(fileExists(folder.engine("PLAIN")));
    // Called without a name, engine gives the folder itself, which does not count as a file.
    EXPECT_FALSE(fileExists(folder.engine()));
}

TEST(Files, SavesAndReadsBack)
{
    test::TempFolder folder;
    MemoryStream content;
    content.write("hello", 5);
    const std::string path = folder.engine("new\\deeper\\data.bin");
    // With false the bytes are stored as they are, hence the file size of exactly 5.
    ASSERT_TRUE(saveStreamToFile(path, content, false, 9));
    EXPECT_EQ(fs::file_size(folder.native() + "/new/deeper/data.bin"), 5u);
    EXPECT_EQ(readFileText(FilePath(path)), "hello");

    // The same path is now overwritten in packed form, which readPacked must undo.
    ASSERT_TRUE(writeStreamToPath(FilePath(path), content, true, 9));
    auto file = openFileForReading(FilePath(path));
    ASSERT_TRUE(file);
    MemoryStream back;
    ASSERT_GT(back.readPacked(*file, true, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.data()), size_t(back.size())), "hello");

    EXPECT_EQ(readFileText(FilePath(folder.engine("missing"))), "");
    EXPECT_FALSE(openFileForReading(FilePath(folder.engine("missing"))));
    EXPECT_FALSE(saveStreamToFile(folder.engine(), content, false, 9)); // a folder, not a file
}

TEST(Files, ReadStreamToStringTakesWhatRemains)
{
    MemoryStream stream("abcdef", 6);
    stream.setPosition(2);
    // Reading starts at the current position and moves it to the end, so the second call finds
    // nothing.
    EXPECT_EQ(readStreamToString(stream), "cdef");
    EXPECT_EQ(readStreamToString(stream), "");
}

} // namespace
} // namespace qm
