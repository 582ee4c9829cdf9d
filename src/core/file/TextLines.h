#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;
class FilePath;

// A text cut into lines.
struct TextLines {
    int32_t count = 0;
    std::vector<std::string> lines;
    std::string text;           // the whole text with one carriage return appended
    uint64_t lastWriteTime = 0; // FILETIME ticks; set only by readTextFileLines
};

// A line ends at CR or LF; the break also takes one following LF, then one following CR.
// Without keepRaw, lines lose their outer spaces and empty lines are dropped.
void splitTextLines(TextLines& lines, std::string_view text, bool keepRaw);
// Reads at most 1 MiB from the stream's position, up to a zero byte (the stream is
// left just after it). False when the bytes cannot be read.
bool readStreamLines(TextLines& lines, DataStream& stream);
// False when the file cannot be opened or read.
bool readTextFileLines(const FilePath& path, TextLines& lines, bool keepRaw);

} // namespace qm
