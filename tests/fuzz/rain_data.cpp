// The rain map's files: the first byte picks ".rain" (even) or ".raindata" (odd). A file that
// reads must write back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "scene/rain/KzRainMapData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        const bool header = (data[0] & 1) == 0;
        qm::MemoryStream in(static_cast<const void*>(data + 1), int32_t(size - 1));
        qm::KzRainMapData rain("fuzz");
        const int32_t read = rain.read(in, header);
        if (read >= 0) {
            qm::MemoryStream out;
            if (rain.write(out, header) != read)
                std::abort();
            // Names and texture names are cut at their first zero, so only the grid compares.
            if (!header && std::memcmp(out.data(), data + 1, size_t(read)) != 0)
                std::abort();
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
