/*
 * Saves and restores the script-side objects as one run of bytes, trigger handler names first and
 * world events after them. When no trigger object is attached, the two helpers take its place, so
 * the world events still follow a block of names.
 */
#include "script/ScriptApiObjects.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {
namespace {

constexpr int kTriggerHandlerCount = 2;

// Without the trigger object, its two handler names are stored empty.
int32_t writeEmptyTriggers(DataStream& stream)
{
    StreamWriter writer(stream);
    // Each zero is the length of an empty string: 8 bytes that skipTriggers can read back.
    for (int i = 0; i < kTriggerHandlerCount; ++i)
        writer.u32(0);
    return writer.result();
}

int32_t skipTriggers(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    // The names are read and dropped only to bring the stream to the world events.
    for (int i = 0; i < kTriggerHandlerCount; ++i)
        reader.lengthPrefixedString();
    return reader.ok() ? stream.tell() - start : -1;
}

} // namespace

int32_t ScriptApiObjects::write(DataStream& stream) const
{
    const int32_t first = triggers ? triggers->write(stream) : writeEmptyTriggers(stream);
    if (first < 0)
        return first;
    const int32_t second = worldEvents.write(stream);
    return second < 0 ? second : first + second;
}

int32_t ScriptApiObjects::read(DataStream& stream)
{
    const int32_t first = triggers ? triggers->read(stream) : skipTriggers(stream);
    if (first < 0)
        return first;
    const int32_t second = worldEvents.read(stream);
    return second < 0 ? second : first + second;
}

} // namespace qm
