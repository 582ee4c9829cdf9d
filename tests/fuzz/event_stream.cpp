// Event-handler slots and the script API objects: each read from the bytes and saved again.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "script/ScriptApiObjects.h"
#include "script/ScriptEvents.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    // The limit of 1,048,576 bytes also keeps the size within int32_t for the casts below.
    if (size > 1 << 20)
        return 0;
    {
        qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
        qm::ScriptEvents events;
        if (events.read(source) >= 0) {
            qm::MemoryStream saved;
            events.write(saved);
            // Slots are asked for by index from 0 to S_EVENT_COUNT - 1, whatever the read put in
            // them.
            for (std::int32_t slot = 0; slot < qm::S_EVENT_COUNT; ++slot)
                events.get(slot);
        }
    }
    // A new stream begins at byte 0, so the API objects are read whether or not the event slots
    // accepted the input.
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    qm::ScriptApiObjects objects;
    if (objects.read(source) >= 0) {
        qm::MemoryStream saved;
        objects.write(saved);
    }
    return 0;
}
