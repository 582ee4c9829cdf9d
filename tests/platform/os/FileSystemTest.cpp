/*
 * Runs the file and folder calls against a temporary folder on disk. Files are made under native
 * UTF-8 names and then reached through engine paths, often in another letter case, while native
 * paths show what is really there. Failure comes back as a plain result: false, 0, an empty list
 * or a null file.
 */
#include "platform/os/File.h"
#include "platform/os/FileSystem.h"
#include "platform/os/LocalTime.h"
#include "support/Fifo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace qm::os {
namespace {

namespace fs = std::filesystem;

TEST(FileSystem, QueriesAndFolders)
{
    qm::test::TempFolder folder;
    folder.makeFile("Plain.txt", "12345");
    EXPECT_TRUE(exists(folder.engine("plain.TXT")));
    EXPECT_TRUE(fileExists(folder.engine("plain.txt")));
    EXPECT_FALSE(isDirectory(folder.engine("plain.txt")));
    EXPECT_TRUE(isDirectory(folder.engine()));
    EXPECT_FALSE(fileExists(folder.engine()));
    EXPECT_FALSE(exists(folder.engine("missing")));

    EXPECT_TRUE(createDirectory(folder.engine("New")));
    EXPECT_TRUE(createDirectory(folder.engine("new"))); // already there (found as "New")
    EXPECT_TRUE(fs::is_directory(folder.native("New")));
    // One level is made per call, so a missing parent is a failure.
    EXPECT_FALSE(createDirectory(folder.engine("missing\\below")));
    // The name exists but is a file, so it does not count as a folder already there.
    EXPECT_FALSE(createDirectory(folder.engine("plain.txt")));

    EXPECT_TRUE(deleteFile(folder.engine("PLAIN.TXT")));
    EXPECT_FALSE(fs::exists(folder.native("Plain.txt")));
    EXPECT_FALSE(deleteFile(folder.engine("plain.txt")));
}

TEST(FileSystem, ListsAFolderSorted)
{
    qm::test::TempFolder folder;
    folder.makeFile("b.txt", "123");
    folder.makeFile("\xD0\xAF.txt"); // "Я.txt"
    folder.makeFile("\xE4\xB8\xAD.txt"); // a CJK letter: no Windows-1251 form
    folder.makeFile("\xE4\xB8\xAE.txt");
    folder.makeFile("bad\xFF.txt"); // not UTF-8
    fs::create_directory(folder.native("a"));
    const auto entries = listDirectory(folder.engine());
    // Entries sort by the bytes of the converted name: '?' is 0x3F, 'a' is 0x61, "b.txt" comes
    // before "bad", and 0xDF is last because bytes compare as unsigned.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].name, "?.txt");
    EXPECT_EQ(entries[1].name, "?.txt");
    EXPECT_EQ(entries[2].name, "a");
    EXPECT_TRUE(entries[2].isDirectory);
    EXPECT_FALSE(entries[2].isRegular);
    EXPECT_EQ(entries[3].name, "b.txt");
    EXPECT_TRUE(entries[3].isRegular);
    EXPECT_EQ(entries[3].size, 3u);
    EXPECT_EQ(entries[5].name, "\xDF.txt");
    // Entries 0, 1 and 4 have names that Windows-1251 cannot hold. Two different files share the
    // name "?.txt", so such a name cannot lead back to its file.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].nameFits, i >= 2 && i != 4) << entries[i].name;
    EXPECT_TRUE(listDirectory(folder.engine("missing")).empty());
}

TEST(FileSystem, LastWriteTimeIsAFileTime)
{
    qm::test::TempFolder folder;
    folder.makeFile("t.txt");
    const uint64_t ticks = lastWriteTime(folder.engine("t.txt"));
    // A file time counts 100-nanosecond ticks from 1601; taking off the ticks up to 1970 and
    // dividing by ten million leaves Unix seconds.
    const uint64_t unixSeconds = (ticks - 116444736000000000ull) / 10000000ull;
    // The subtraction is unsigned, so a write time in the future wraps to a huge number and fails
    // too.
    EXPECT_LE(uint64_t(std::time(nullptr)) - unixSeconds, 60u);
    EXPECT_EQ(lastWriteTime(folder.engine("missing")), 0u);
}

TEST(File, WritesReadsAndSeeks)
{
    qm::test::TempFolder folder;
    {
        auto out = File::open(folder.engine("data.bin"), File::Mode::Write);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->write("abcdef", 6), 6);
        EXPECT_EQ(out->tell(), 6);
        EXPECT_EQ(out->size(), 6);
    }
    auto in = File::open(folder.engine("DATA.BIN"), File::Mode::Read);
    ASSERT_TRUE(in);
    char buffer[8] = {};
    EXPECT_EQ(in->seek(2), 2);
    // Four of the six bytes remain after offset 2. The buffer starts zeroed, which ends the string
    // for the comparison below.
    EXPECT_EQ(in->read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(in->read(buffer, 1), 0);
    EXPECT_FALSE(File::open(folder.engine("missing"), File::Mode::Read));
    EXPECT_FALSE(File::open(folder.engine(), File::Mode::Read));
    EXPECT_FALSE(File::open(folder.engine(), File::Mode::Write));
}

// A FIFO (or any file that is not a regular one) is refused at once, for reading and for
// writing, whether or not anything holds its other end.
TEST(File, OpensRegularFilesOnlyAndNeverWaits)
{
    qm::test::TempFolder folder;
    qm::test::Fifo fifo(folder.native("fifo.jpg"));
    ASSERT_TRUE(fifo.created());
    // Both start as true, so the last two checks pass only if each open ran and returned null.
    bool read = true;
    bool written = true;
    EXPECT_TRUE(fifo.endsByItself([&] {
        read = File::open(folder.engine("fifo.jpg"), File::Mode::Read) != nullptr;
        written = File::open(folder.engine("fifo.jpg"), File::Mode::Write) != nullptr;
    }));
    EXPECT_FALSE(read);
    EXPECT_FALSE(written);
}

TEST(LocalTime, HasPlausibleFields)
{
    const LocalTime t = localTime();
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_LE(t.dayOfWeek, 6);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.millisecond, 999);
}

} // namespace
} // namespace qm::os
