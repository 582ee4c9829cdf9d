// Mesh stream records: magic, vertex kind, count, raw vertices; what was read writes out to
// the same bytes.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "model/KzMeshStream.h"
#include "model/MeshStreamRecord.h"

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
    std::unique_ptr<qm::KzMeshStream> stream;
    const int32_t read = qm::readMeshStream(in, stream);
    if (read > 0) {
        qm::MemoryStream out(true);
        if (!stream || qm::writeMeshStream(out, *stream) != read || std::memcmp(out.data(), data, size_t(read)) != 0)
            std::abort();
        stream->appendVertex();
    } else if (stream) {
        std::abort();
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
