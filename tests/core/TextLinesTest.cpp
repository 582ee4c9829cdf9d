/*
 * Checks how text is cut into lines, first from strings, then from a memory stream, then from a
 * file on disk. The string cases fix the rules for breaks and trimming. The stream and file cases
 * add where reading starts and stops, and that a file's write time is kept with its lines.
 */
#include "core/file/FilePath.h"
#include "core/file/TextLines.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using Lines = std::vector<std::string>;

TEST(TextLines, SplitsAtBreaks)
{
    struct Case { std::string text; bool keepRaw; Lines lines; };
    const Case cases[] = {
        {"a\n\nb", true, {"a", "b"}}, // the second LF belongs to the first break
        {"a\r\n\r\nb", true, {"a", "", "b"}},
        {"a\r\rb", true, {"a", "b"}},
        {"a\n", true, {"a"}},
        {"  a b  \r\n\r\n   \nc", false, {"a b", "c"}},
        {"  a  \r\n", true, {"  a  "}},
        {"\t a\t", false, {"\t a\t"}}, // only blanks are trimmed
        {"", false, {}},
    };
    for (const Case& c : cases) {
        TextLines lines;
        splitTextLines(lines, c.text, c.keepRaw);
        EXPECT_EQ(lines.lines, c.lines) << c.text;
        EXPECT_EQ(lines.count, int32_t(c.lines.size()));
        // The kept text is the input with one CR added, so even the empty input, which gives no
        // lines, is stored as "\r".
        EXPECT_EQ(lines.text, c.text + "\r");
    }
}

TEST(TextLines, SplittingAgainReplacesTheLines)
{
    TextLines lines;
    splitTextLines(lines, "a\nb", false);
    splitTextLines(lines, "c", false);
    EXPECT_EQ(lines.lines, Lines{"c"});
}

TEST(TextLines, StreamTextEndsAtZero)
{
    const char bytes[] = {'a', '\r', '\n', '\r', '\n', 'b', '\0', 'r', 'e', 's', 't'};
    MemoryStream stream(bytes, int32_t(sizeof bytes));
    TextLines lines;
    ASSERT_TRUE(readStreamLines(lines, stream));
    EXPECT_EQ(lines.lines, (Lines{"a", "b"}));
    // Six bytes of text and the zero itself are consumed, so the stream stands at the 'r'.
    EXPECT_EQ(stream.tell(), 7);
}

TEST(TextLines, StreamWithoutZeroIsReadToItsEnd)
{
    const char bytes[] = "x\ny";
    MemoryStream stream(bytes, 3);
    // Reading starts at the current position, which skips "x\n".
    stream.setPosition(2);
    TextLines lines;
    ASSERT_TRUE(readStreamLines(lines, stream));
    EXPECT_EQ(lines.lines, Lines{"y"});
    EXPECT_EQ(stream.tell(), 3);
}

TEST(TextLines, ReadsAFileWithItsTime)
{
    test::TempFolder folder;
    const std::string file = folder.engine("Lines.TXT");
    {
        // The inner block closes the writer before the file is read back.
        auto out = WinFileStream::openForWriting(file);
        ASSERT_TRUE(out);
        out->write("one\r\n\r\ntwo", 10);
    }
    TextLines lines;
    // The name differs in case from the one written, and the file must still be found.
    ASSERT_TRUE(readTextFileLines(FilePath(folder.engine("lines.txt")), lines, true));
    EXPECT_EQ(lines.lines, (Lines{"one", "", "two"}));
    EXPECT_NE(lines.lastWriteTime, 0u);
    EXPECT_FALSE(readTextFileLines(FilePath(folder.engine("missing.txt")), lines, true));
}

} // namespace
} // namespace qm
