#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class DataStream;

// Reads the "key value" lines of one waypoint text record in their order. A missing key
// leaves the stream where it was, so the next record can be read.
class WaypointTextReader {
public:
    static constexpr size_t kLineValue = 2048;

    WaypointTextReader(DataStream& stream, std::string_view context) : stream_(stream), context_(context) {}

    // 0 with the value, or the line reader's negative result (-2 none, -3 another key).
    // Empty lines are skipped only when asked (before "type").
    int32_t value(std::string_view key, std::string& out, size_t maxValue = kLineValue, bool skipEmpty = false);
    // The value hex-decoded into exactly count bytes: 0, -1 for a bad value, or the
    // line reader's result when the key is missing.
    int32_t hexValue(std::string_view key, void* out, size_t count, size_t maxValue = kLineValue);
    DataStream& stream() { return stream_; }
    // Reports the value of `key` just read as out of range, with its line: -1.
    int32_t refuse(std::string_view waypoint, std::string_view key);

private:
    DataStream& stream_;
    std::string context_;
};

// "key HEX\r\n" of count bytes, and "key text\r\n".
void appendHexLine(std::string& out, std::string_view key, const void* bytes, size_t count);
void appendTextLine(std::string& out, std::string_view key, std::string_view text);

} // namespace qm

#include <functional>

namespace qm {

class StreamReader;
class StreamWriter;

// A line whose value is the hex text of the little-endian fields written by `fields`.
void appendFieldsLine(std::string& out, std::string_view key, const std::function<void(StreamWriter&)>& fields);
// Decodes exactly `count` bytes of hex and hands them to `fields` as a stream: 0, -1 for
// a bad value, or the line reader's result when the key is missing.
int32_t readFieldsLine(WaypointTextReader& reader, std::string_view key, size_t count,
                       const std::function<void(StreamReader&)>& fields,
                       size_t maxValue = WaypointTextReader::kLineValue);

} // namespace qm
