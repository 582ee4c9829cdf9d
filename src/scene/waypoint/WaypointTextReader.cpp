/*
 * Turns waypoint text records into values and back, one "key value" line at a time. Reading goes
 * from readFieldsLine through hexValue to value, and a negative result passes back up unchanged,
 * so a caller can tell a missing key from bad hex. Writing mirrors it: fields go to a memory
 * stream, then to hex.
 */
#include "scene/waypoint/WaypointTextReader.h"

#include <vector>

#include "core/file/ValidData.h"
#include "core/text/Hex.h"

namespace qm {

int32_t WaypointTextReader::value(std::string_view key, std::string& out, size_t maxValue, bool skipEmpty)
{
    std::vector<char> buffer(maxValue);
    const int32_t result =
        readValidData(stream_, key, {}, nullptr, buffer.data(), int32_t(buffer.size()), context_, skipEmpty);
    // The buffer starts zeroed and the text ends at its first NUL, so maxValue must be at least 1.
    out.assign(buffer.data());
    return result;
}

int32_t WaypointTextReader::hexValue(std::string_view key, void* out, size_t count, size_t maxValue)
{
    std::string text;
    // Hex takes two characters per byte, so maxValue has to cover 2 * count: a 12-byte point needs
    // 24.
    const int32_t result = value(key, text, maxValue);
    if (result < 0)
        return result;
    return hexDecode(text, count, out) ? 0 : -1;
}

int32_t WaypointTextReader::refuse(std::string_view waypoint, std::string_view key)
{
    reportTextLineError(stream_, context_, "Waypoint [%.*s]: %.*s out of range", int(waypoint.size()), waypoint.data(),
                        int(key.size()), key.data());
    return -1;
}

void appendHexLine(std::string& out, std::string_view key, const void* bytes, size_t count)
{
    out.append(key).append(" ").append(hexEncode(bytes, count)).append("\r\n");
}

void appendTextLine(std::string& out, std::string_view key, std::string_view text)
{
    out.append(key).append(" ").append(text).append("\r\n");
}

} // namespace qm

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

void appendFieldsLine(std::string& out, std::string_view key, const std::function<void(StreamWriter&)>& fields)
{
    MemoryStream bytes;
    StreamWriter writer(bytes);
    // A u32 of 3 becomes the bytes 03 00 00 00 and so the value 03000000.
    fields(writer);
    appendHexLine(out, key, bytes.data(), size_t(bytes.size()));
}

int32_t readFieldsLine(WaypointTextReader& reader, std::string_view key, size_t count,
                       const std::function<void(StreamReader&)>& fields, size_t maxValue)
{
    std::vector<uint8_t> bytes(count);
    const int32_t result = reader.hexValue(key, bytes.data(), count, maxValue);
    if (result < 0)
        return result;
    MemoryStream stream(static_cast<const void*>(bytes.data()), int32_t(count));
    StreamReader in(stream);
    fields(in);
    // Fields that ask for more than count bytes fail the reader, which makes the line bad.
    return in.ok() ? 0 : -1;
}

} // namespace qm
