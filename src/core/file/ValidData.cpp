/*
 * Looks up a field's value in a text stream whose lines hold a name, spaces and a value.
 * readValidData takes one line at a time, passing over those that have no space or begin with one,
 * until a line's name is the wanted field, the stop field or something else. The stream's position
 * and lineNumber belong together: wherever one is set back, so is the other, and a later call then
 * reads and reports the same lines again.
 */
#include "core/file/ValidData.h"

#include "core/stream/DataStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace qm {
namespace {

constexpr size_t kMaxLine = 2047;

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Reads one line (break excluded, cut to maxLine characters); the result is the bytes read,
// break included, or a negative stream result. The end of the data ends a line, so a
// last line without a break, or with a single break character, is still read.
int32_t readLineFromStream(DataStream& stream, std::string& line, size_t maxLine)
{
    line.clear();
    int32_t total = 0;
    char c = 0;
    for (;;) {
        const int32_t got = stream.read(&c, 1);
        // A negative result at the end of the data counts as the end; before it, it is an error
        // and goes to the caller.
        if (got < 0 && stream.tell() < stream.size())
            return got;
        if (got <= 0)
            break;
        ++total;
        if (isBreak(c)) {
            char next = 0;
            const int32_t more = stream.read(&next, 1);
            if (more > 0) {
                ++total;
                // Two break characters in a row count as one break. Another byte belongs to the
                // next line, so it is put back and not counted.
                if (!isBreak(next)) {
                    stream.seek(-1, DataStream::Current);
                    --total;
                }
            }
            break;
        }
        // Characters past the limit are still read and counted, so the next read begins at the
        // next line.
        if (line.size() < maxLine)
            line += c;
    }
    ++stream.lineNumber;
    return total;
}

void copyValue(std::string_view value, char* buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    // Clearing the whole buffer and copying at most bufferSize - 1 bytes keeps a terminating zero:
    // abcdef in 4 bytes becomes abc.
    std::memset(buffer, 0, size_t(bufferSize));
    if (!value.empty()) // an empty view may have no data at all
        std::memcpy(buffer, value.data(), std::min(value.size(), size_t(bufferSize - 1)));
}

} // namespace

int32_t readValidData(DataStream& stream, std::string_view field, std::string_view stopField, int32_t* bytesRead,
                      char* buffer, int32_t bufferSize, std::string_view fileName, bool allowEmptyLines)
{
    const int32_t start = stream.tell();
    const int32_t startLine = stream.lineNumber;
    auto restore = [&] {
        stream.setPosition(start);
        stream.lineNumber = startLine;
    };
    auto consumed = [&] {
        if (bytesRead)
            *bytesRead = stream.tell() - start;
    };
    std::string line;
    for (;;) {
        if (stream.tell() >= stream.size()) {
            restore();
            return VALID_DATA_END;
        }
        const int32_t lineStart = stream.tell();
        const int32_t lineNumber = stream.lineNumber;
        // A buffer larger than 2048 raises the line limit, which covers the name and spaces as
        // well as the value.
        const int32_t got = readLineFromStream(stream, line, std::max(kMaxLine, size_t(std::max(bufferSize, 1) - 1)));
        if (got < 0)
            return got;
        if (line.empty()) {
            if (allowEmptyLines)
                continue;
            // The report prints the current lineNumber and consumed measures from the current
            // position, so restore must come last.
            reportTextLineError(stream, fileName, "readValidData: Unexpected empty line. Expected field [%.*s]",
                                int(field.size()), field.data());
            consumed();
            restore();
            return VALID_DATA_END;
        }
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0)
            continue;
        const std::string_view key = std::string_view(line).substr(0, space);
        if (key == field) {
            const size_t value = line.find_first_not_of(' ', space);
            copyValue(value == std::string::npos ? std::string_view() : std::string_view(line).substr(value), buffer,
                      bufferSize);
            consumed();
            return VALID_DATA_OK;
        }
        if (!stopField.empty() && key == stopField) {
            // Goes back just to this line's start, so the next call meets the stop field's line
            // first, while the lines passed over stay behind.
            stream.setPosition(lineStart);
            stream.lineNumber = lineNumber;
            return VALID_DATA_STOP_FIELD;
        }
        reportTextLineError(stream, fileName, "readValidData: Expected [%.*s] field, but found [%.*s].",
                            int(field.size()), field.data(), int(key.size()), key.data());
        consumed();
        restore();
        return VALID_DATA_WRONG_FIELD;
    }
}

bool reportTextLineError(DataStream& stream, std::string_view fileName, const char* format, ...)
{
    // Longer messages are cut to 1023 characters.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    return Log::resourceError("[%.*s] line %i: %s", int(fileName.size()), fileName.data(), stream.lineNumber, message);
}

} // namespace qm
