/*
 * Cuts text into lines held as separate strings. Both readers load their bytes into one string and
 * pass it to splitTextLines, which replaces the earlier lines; a failed read returns before that
 * and leaves them as they were.
 */
#include "core/file/TextLines.h"

#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/stream/DataStream.h"
#include "core/stream/WinFileStream.h"
#include "platform/os/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

constexpr int32_t kMaxStreamText = 1048576;

std::string_view trimSpaces(std::string_view line)
{
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// Index just past the line break that starts at i.
size_t skipBreak(std::string_view text, size_t i)
{
    ++i;
    if (i < text.size() && text[i] == '\n')
        ++i;
    if (i < text.size() && text[i] == '\r')
        ++i;
    return i;
}

} // namespace

void splitTextLines(TextLines& lines, std::string_view text, bool keepRaw)
{
    lines.lines.clear();
    lines.text.assign(text);
    // The added CR guarantees that the search below finds a break for the last line. When the text
    // already ends in one break, skipBreak takes this CR with it, so no extra line appears.
    lines.text += '\r';
    const std::string_view all = lines.text;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find_first_of("\r\n", start);
        std::string_view line = all.substr(start, end - start);
        if (!keepRaw)
            line = trimSpaces(line);
        if (keepRaw || !line.empty())
            lines.lines.emplace_back(line);
        // With keepRaw, a CR LF CR LF b gives a, an empty line and b: the first break takes CR LF
        // CR, the second the remaining LF.
        start = skipBreak(all, end);
    }
    lines.count = int32_t(lines.lines.size());
}

bool readStreamLines(TextLines& lines, DataStream& stream)
{
    const int32_t left = stream.remaining();
    const int32_t length = std::clamp(left, 0, kMaxStreamText);
    std::string text(size_t(length), '\0');
    if (length > 0 && stream.read(text.data(), length) != length)
        return false;
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        // Moves back over the bytes read beyond the zero: with 10 read and a zero at index 3, the
        // seek is -6.
        stream.seek(int32_t(zero) + 1 - length, DataStream::Current);
        text.resize(zero);
    }
    splitTextLines(lines, text, false);
    return true;
}

bool readTextFileLines(const FilePath& path, TextLines& lines, bool keepRaw)
{
    auto file = openFileForReading(path);
    if (!file)
        return false;
    const int32_t size = file->size();
    std::string text = readStreamToString(*file);
    if (int32_t(text.size()) != size)
        return false;
    splitTextLines(lines, text, keepRaw);
    lines.lastWriteTime = os::lastWriteTime(path.toString());
    return true;
}

} // namespace qm
