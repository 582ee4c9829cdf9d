// Physics surfaces: the first byte picks the ".mat" record (even) or the ".txt" source
// (odd) for the rest of the input; a record that reads writes, reads and writes the same
// bytes again.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "physics/SurfaceRecord.h"
#include "physics/SurfaceSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    qm::fuzz::QuietLog log;
    qm::SurfaceRecord record;
    bool read = false;
    if (data[0] % 2 == 0) {
        qm::MemoryStream in(static_cast<const void*>(data + 1), int32_t(size - 1));
        read = record.readResource(in);
    } else {
        read = qm::parseSurfaceSource(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz",
                                      record);
    }
    (void)record.materialDesc();
    if (read)
        qm::fuzz::requireRoundTrip(
            "physics_surfaces", [&](qm::MemoryStream& out) { return record.writeResource(out) >= 0; },
            [](qm::MemoryStream& written, qm::MemoryStream& out) {
                qm::SurfaceRecord again;
                return again.readResource(written) && again.writeResource(out) >= 0;
            });
    return 0;
}
