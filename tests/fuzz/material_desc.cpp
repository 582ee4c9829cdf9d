// Material descriptions: the 116-byte block and four texture handles; what was read writes
// out and reads back unchanged.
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
        // Padding is written as zeros and names as text ending in one zero, so the bytes
        // written need not be the bytes read; written again they must not change.
        qm::MemoryStream out(true);
        const int32_t written = desc.write(out);
        if (written <= 0)
            std::abort();
        qm::MemoryStream back(out.data(), written);
        qm::MaterialDesc copy;
        qm::MemoryStream again(true);
        if (copy.read(back) != written || copy.write(again) != written ||
            std::memcmp(again.data(), out.data(), size_t(written)) != 0)
            std::abort();
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
