// Compressed blocks: a memory stream filled from a block read whole, with a known length
// and with a length the header must give, then packed again. A whole block unpacked from
// memory must match the read.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    const auto length = std::int32_t(size);
    for (const std::int32_t expected : {length, -1, length / 2}) {
        qm::MemoryStream source(static_cast<const void*>(data), length);
        qm::MemoryStream block;
        const std::int32_t read = block.readPacked(source, expected == length, expected);
        if (expected == length) {
            // The same bytes unpacked in memory must give what the read gave.
            qm::MemoryStream unpacked;
            const std::int32_t result = unpacked.unpack(data, length);
            if (result != read || (read >= 0 && (unpacked.size() != block.size() ||
                                                 (block.size() > 0 &&
                                                  std::memcmp(unpacked.data(), block.data(), size_t(block.size())) != 0))))
                std::abort();
        }
        if (read < 0)
            continue;
        qm::MemoryStream again;
        block.writePacked(again, true, 1);
    }
    return 0;
}
