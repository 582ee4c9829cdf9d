// Physics surfaces: the first byte picks the ".mat" record (even) or the ".txt" source
// (odd) for the rest of the input.
#include <cstdint>
#include <string_view>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "physics/SurfaceRecord.h"
#include "physics/SurfaceSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::SurfaceRecord record;
    if (data[0] % 2 == 0) {
        qm::MemoryStream in(static_cast<const void*>(data + 1), int32_t(size - 1));
        record.readResource(in);
    } else {
        qm::parseSurfaceSource(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz", record);
    }
    (void)record.materialDesc();
    qm::Log::setCurrent(nullptr);
    return 0;
}
