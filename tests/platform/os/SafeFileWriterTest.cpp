/*
 * Checks that a file is replaced whole or not at all. The writer gathers its bytes in a temporary
 * beside the target; commit() puts that in the target's place, and a writer destroyed without a
 * commit removes it. The tests read the target and list the folder natively, mostly after an inner
 * scope has ended the writer, so that its cleanup has been done.
 */
#include "platform/os/SafeFileWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace qm::os {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string readNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in the folder, to show no temporary is left behind.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the variable for the life of the object, so it is cleared even when a failed ASSERT leaves
// the test early.
class FaultSwitch {
public:
    explicit FaultSwitch(const char* value) { ::setenv("QM_FAULT_FILE_WRITE", value, 1); }
    ~FaultSwitch() { ::unsetenv("QM_FAULT_FILE_WRITE"); }
};

TEST(SafeFileWriter, ReplacesTheTargetOnlyOnCommit)
{
    qm::test::TempFolder folder;
    folder.makeFile("slot.jpg", "old");
    {
        SafeFileWriter file(folder.engine("slot.jpg"));
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(file.temporaryPath(), folder.native(".slot.jpg.tmp"));
        EXPECT_TRUE(file.write("new ", 4));
        EXPECT_TRUE(file.write("bytes", 5));
        EXPECT_EQ(readNative(folder.native("slot.jpg")), "old");
        EXPECT_TRUE(file.commit());
        EXPECT_EQ(file.written(), 9);
    }
    EXPECT_EQ(readNative(folder.native("slot.jpg")), "new bytes");
    EXPECT_EQ(namesIn(folder.native()), std::vector<std::string>{"slot.jpg"});
}

TEST(SafeFileWriter, DroppedWriterLeavesTheOldFileAndNoTemporary)
{
    qm::test::TempFolder folder;
    folder.makeFile("slot.jpg", "old");
    {
        SafeFileWriter file(folder.engine("slot.jpg"));
        EXPECT_TRUE(file.write("partial", 7));
    }
    EXPECT_EQ(readNative(folder.native("slot.jpg")), "old");
    EXPECT_EQ(namesIn(folder.native()), std::vector<std::string>{"slot.jpg"});
}

TEST(SafeFileWriter, FaultSwitchFailsWritesPastTheLimitWithNoSpace)
{
    qm::test::TempFolder folder;
    folder.makeFile("slot.jpg", "old");
    folder.makeFile("other.jpg", "old");
    // Names containing "slot" may take 5 bytes; the number after the colon is the limit.
    const FaultSwitch fault("slot:5");
    {
        SafeFileWriter file(folder.engine("slot.jpg"));
        EXPECT_TRUE(file.write("1234", 4));
        EXPECT_FALSE(file.write("56", 2));
        EXPECT_EQ(file.failedStep(), SafeFileWriter::Step::Write);
        EXPECT_EQ(file.error(), ENOSPC);
        // The first write used 4 bytes, so one byte of "56" still went in before the failure: a
        // false result does not mean that nothing was written.
        EXPECT_EQ(file.written(), 5);
        // After a failed write the commit must refuse, or a cut-off file would replace the old
        // one.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(readNative(folder.native("slot.jpg")), "old");
    SafeFileWriter other(folder.engine("other.jpg")); // a name without the text is not touched
    EXPECT_TRUE(other.write("0123456789", 10));
    EXPECT_TRUE(other.commit());
    EXPECT_EQ(namesIn(folder.native()), (std::vector<std::string>{"other.jpg", "slot.jpg"}));
}

TEST(SafeFileWriter, StaleTemporaryAndPlantedLinkAreReplacedNotFollowed)
{
    qm::test::TempFolder folder;
    folder.makeFile(".slot.jpg.tmp", "stale");
    {
        SafeFileWriter file(folder.engine("slot.jpg"));
        EXPECT_TRUE(file.write("a", 1));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(readNative(folder.native("slot.jpg")), "a");

    folder.makeFile("victim", "keep");
    // Writing through this link would change "victim", so its unchanged text shows that the link
    // was removed, not opened.
    fs::create_symlink(folder.native("victim"), folder.native(".slot.jpg.tmp"));
    {
        SafeFileWriter file(folder.engine("slot.jpg"));
        EXPECT_TRUE(file.write("b", 1));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(readNative(folder.native("victim")), "keep");
    EXPECT_EQ(readNative(folder.native("slot.jpg")), "b");
    EXPECT_EQ(namesIn(folder.native()), (std::vector<std::string>{"slot.jpg", "victim"}));
}

TEST(SafeFileWriter, MissingFolderFailsAtCreation)
{
    qm::test::TempFolder folder;
    // The temporary goes in the target's folder, so a missing folder already fails in the
    // constructor. Later calls return false and the first failure can still be read.
    SafeFileWriter file(folder.engine("missing\\slot.jpg"));
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.failedStep(), SafeFileWriter::Step::Create);
    EXPECT_FALSE(file.write("x", 1));
    EXPECT_FALSE(file.commit());
}

} // namespace
} // namespace qm::os
