// The rain map's files: the first byte picks ".rain" (even) or ".raindata" (odd). A grid that
// reads must write back to the same bytes; a setup's written form must read back to itself.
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
            const int32_t written = rain.write(out, header);
            if (written < 0)
                std::abort();
            if (!header) {
                if (written != read || std::memcmp(out.data(), data + 1, size_t(read)) != 0)
                    std::abort();
            } else {
                // Names are cut at their first zero: the written form reads back to itself.
                qm::MemoryStream again(static_cast<const void*>(out.data()), written);
                qm::KzRainMapData copy("fuzz");
                qm::MemoryStream rewritten;
                if (copy.read(again, true) != written || copy.write(rewritten, true) != written ||
                    std::memcmp(rewritten.data(), out.data(), size_t(written)) != 0)
                    std::abort();
            }
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
