/*
 * Checks the reader of text lines made of a field name and a value, by its return code, the
 * position and line number it leaves in the stream, and what it logs. The fixture makes its own
 * log current, so a test can tell a reported failure from a silent one. Codes seen here are 0 for
 * a value, -2 for the end of the stream or an unexpected empty line, -3 for a wrong field and -4
 * for the stop field.
 */
#include "core/file/ValidData.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

class ValidData : public ::testing::Test {
protected:
    void SetUp() override { Log::setCurrent(&log); }
    // The log is a member of the fixture, so it is detached before it is destroyed.
    void TearDown() override { Log::setCurrent(nullptr); }

    int32_t read(DataStream& stream, const char* field, const char* stop = "", bool allowEmpty = false)
    {
        return readValidData(stream, field, stop, &bytes, value, sizeof value, "test.txt", allowEmpty);
    }
    std::string lastMessage() const
    {
        auto records = log.records();
        return records.empty() ? std::string() : records.back().text;
    }

    Log log;
    // Starts at a value no read gives, which shows whether a call has set it.
    int32_t bytes = -7;
    char value[2048] = {};
};

TEST_F(ValidData, ReadsFieldsInOrder)
{
    const std::string text = "pos  1 2 3\r\nrot 0 0 0 1\n";
    MemoryStream stream(text.data(), int32_t(text.size()));
    ASSERT_EQ(read(stream, "pos"), 0);
    EXPECT_STREQ(value, "1 2 3");
    // The count covers the whole line: 3 for the name, 2 blanks, 5 for the value and 2 for the
    // break.
    EXPECT_EQ(bytes, 12);
    ASSERT_EQ(read(stream, "rot"), 0);
    EXPECT_STREQ(value, "0 0 0 1");
    EXPECT_EQ(stream.lineNumber, 2);
    // Running out of lines is not logged, so a caller can use -2 to end its loop.
    EXPECT_EQ(read(stream, "scale"), -2);
    EXPECT_EQ(log.recordCount(), 0u);
}

TEST_F(ValidData, LastLineInMemoryWithoutOrWithOneBreak)
{
    for (const std::string text : {"pos 1", "pos 1\n", "pos 1\r"}) {
        MemoryStream stream(text.data(), int32_t(text.size()));
        ASSERT_EQ(read(stream, "pos"), 0) << text;
        EXPECT_STREQ(value, "1");
        EXPECT_EQ(stream.tell(), stream.size());
    }
}

TEST_F(ValidData, WrongFieldIsReportedAndLeavesTheStream)
{
    const std::string text = "rot 0 0 0 1\n";
    MemoryStream stream(text.data(), int32_t(text.size()));
    EXPECT_EQ(read(stream, "pos"), -3);
    // The line is put back and can be read again under its right name, yet its length of 12 is
    // still reported.
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(stream.lineNumber, 0);
    EXPECT_EQ(bytes, 12);
    EXPECT_EQ(lastMessage(), "[test.txt] line 1: readValidData: Expected [pos] field, but found [rot].");
}

TEST_F(ValidData, StopFieldLeavesItsLineUnread)
{
    const std::string text = "nokey\nend here\n";
    MemoryStream stream(text.data(), int32_t(text.size()));
    // The keyless line is passed over, then "end" stops the search before its own line, at byte 6.
    // Nothing is logged and the byte count stays untouched.
    EXPECT_EQ(read(stream, "pos", "end"), -4);
    EXPECT_EQ(stream.tell(), 6); // the keyless line stays read
    EXPECT_EQ(stream.lineNumber, 1);
    EXPECT_EQ(bytes, -7);
    EXPECT_EQ(log.recordCount(), 0u);
}

TEST_F(ValidData, EmptyLines)
{
    const std::string text = "\n\npos 5\n";
    MemoryStream stream(text.data(), int32_t(text.size()));
    // Same code as at the end of the stream, but this time with a message. With empty lines
    // allowed, the second call skips both and finds the field.
    EXPECT_EQ(read(stream, "pos"), -2);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(lastMessage(), "[test.txt] line 1: readValidData: Unexpected empty line. Expected field [pos]");
    EXPECT_EQ(read(stream, "pos", "", true), 0);
    EXPECT_STREQ(value, "5");
}

TEST_F(ValidData, EmptyValueGivesAnEmptyText)
{
    const std::string text = "pos \nrot   \n";
    MemoryStream stream(text.data(), int32_t(text.size()));
    for (const char* field : {"pos", "rot"}) {
        // The marker would show if the read left the old value in the buffer.
        value[0] = 'x';
        ASSERT_EQ(read(stream, field), 0) << field;
        EXPECT_STREQ(value, "") << field;
    }
}

TEST_F(ValidData, ValueIsCutToTheBuffer)
{
    const std::string text = "name " + std::string(3000, 'v') + "\n";
    MemoryStream stream(text.data(), int32_t(text.size()));
    char small[8];
    // The byte count may be null. Seven letters and the zero fill the buffer, but the line is
    // still consumed to its end.
    ASSERT_EQ(readValidData(stream, "name", "", nullptr, small, sizeof small, "", false), 0);
    EXPECT_STREQ(small, "vvvvvvv");
    EXPECT_EQ(stream.tell(), stream.size());
}

TEST_F(ValidData, FileEndsTheLastLine)
{
    test::TempFolder folder;
    const std::string path = folder.engine("pose.txt");
    {
        auto out = WinFileStream::openForWriting(path);
        ASSERT_TRUE(out);
        // No break is written, so the end of the file has to end the line.
        out->write("pos 1 2", 7);
    }
    auto in = WinFileStream::openForReading(path);
    ASSERT_TRUE(in);
    ASSERT_EQ(read(*in, "pos"), 0);
    EXPECT_STREQ(value, "1 2");
    EXPECT_EQ(read(*in, "pos"), -2);
}

TEST_F(ValidData, ReportReturnsFalseAndCutsTheMessage)
{
    MemoryStream stream;
    stream.lineNumber = 4;
    EXPECT_FALSE(reportTextLineError(stream, "f.txt", "%s", std::string(5000, 'm').c_str()));
    auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    // The limit of 1023 characters applies to the message alone, not to the prefix with file and
    // line.
    EXPECT_EQ(records[0].text, "[f.txt] line 4: " + std::string(1023, 'm'));
    EXPECT_EQ(records[0].channel, LOG_RESOURCE);
}

} // namespace
} // namespace qm
