/*
 * Checks file streams on real files: reading to the end, seeking, growing a file and failing to
 * open one. Each test starts with a ten-byte file that the fixture writes into its own temporary
 * folder and closes before the test body runs.
 */
#include "core/stream/WinFileStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qm {
namespace {

class WinFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.engine("ten.bin");
        auto out = WinFileStream::openForWriting(path);
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->writable());
        ASSERT_EQ(out->write("0123456789", 10), 10);
    }
    test::TempFolder folder;
    std::string path;
};

TEST_F(WinFileStreamTest, ReadsZeroAtTheEnd)
{
    auto in = WinFileStream::openForReading(path);
    ASSERT_TRUE(in);
    EXPECT_FALSE(in->writable());
    EXPECT_EQ(in->size(), 10);
    char buffer[16];
    in->setPosition(7);
    // Only three bytes are left after position 7, so the read is short and not an error.
    EXPECT_EQ(in->read(buffer, 16), 3);
    EXPECT_EQ(in->read(buffer, 1), 0);
    EXPECT_EQ(in->write("x", 1), 0); // opened for reading
}

TEST_F(WinFileStreamTest, SeeksLikeAMemoryStream)
{
    auto in = WinFileStream::openForReading(path);
    in->seek(4, DataStream::End);
    EXPECT_EQ(in->tell(), 6);
    in->seek(-2, DataStream::Current);
    EXPECT_EQ(in->tell(), 4);
    EXPECT_EQ(in->setPosition(-3), 4); // refused
    char c = 0;
    // The result is 4, the position where the stream stood, and not the number of bytes read.
    EXPECT_EQ(in->readAt(9, &c, 1), 4);
    EXPECT_EQ(c, '9');
}

TEST_F(WinFileStreamTest, ReserveOverwritesTheStart)
{
    {
        auto out = WinFileStream::openForWriting(path); // created anew: empty
        EXPECT_EQ(out->size(), 0);
        out->write("abcdefgh", 8);
        // Eight bytes are already written, yet the file ends up 5000 long and not 5008: the size
        // counts from the start.
        EXPECT_TRUE(out->reserve(5000));
        EXPECT_EQ(out->tell(), 5000);
    }
    EXPECT_EQ(std::filesystem::file_size(folder.native() + "/ten.bin"), 5000u);
}

TEST_F(WinFileStreamTest, OpenFailures)
{
    EXPECT_FALSE(WinFileStream::openForReading(folder.engine("missing.bin")));
    // The path is the folder itself, which cannot be opened as a file.
    EXPECT_FALSE(WinFileStream::openForReading(folder.engine()));
    // Opening for writing does not create missing folders.
    EXPECT_FALSE(WinFileStream::openForWriting(folder.engine("no\\such\\folder.bin")));
}

} // namespace
} // namespace qm
