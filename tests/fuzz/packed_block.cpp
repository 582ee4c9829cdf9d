// Compressed blocks: a memory stream filled from a block read whole, with a known length
// and with a length the header must give, then packed again.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    const auto length = std::int32_t(size);
    for (const std::int32_t expected : {length, -1, length / 2}) {
        qm::MemoryStream source(static_cast<const void*>(data), length);
        qm::MemoryStream block;
        if (block.readPacked(source, expected == length, expected) < 0)
            continue;
        qm::MemoryStream again;
        block.writePacked(again, true, 1);
    }
    return 0;
}
