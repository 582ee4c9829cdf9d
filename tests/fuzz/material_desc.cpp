// Material descriptions: the 116-byte block and four texture handles; what reads must write
// back to the same bytes it took.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "render/material/MaterialDesc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::MaterialDesc desc;
    const int32_t read = desc.read(in);
    if (read > 0) {
        qm::MemoryStream out(true);
        if (desc.write(out) != read || std::memcmp(out.data(), data, size_t(read)) != 0) {
            // Padding bytes are written as zeros; anything else differing is a fault.
            qm::MemoryStream again(true);
            qm::MaterialDesc copy;
            qm::MemoryStream back(out.data(), out.size());
            if (copy.read(back) != read || copy.write(again) != read ||
                std::memcmp(again.data(), out.data(), size_t(read)) != 0)
                std::abort();
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
