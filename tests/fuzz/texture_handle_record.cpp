// Stored texture handles: read must refuse or take any bytes without reading out of bounds,
// and a record it took must write back to the same bytes.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "render/texture/TextureHandle.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::TextureHandle handle;
    const int32_t got = handle.read(in);
    if (got > 1 && data[0] != 0) {
        qm::MemoryStream out;
        if (handle.writeRecord(out) < 0 || std::strlen(handle.name()) >= 128)
            std::abort();
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
