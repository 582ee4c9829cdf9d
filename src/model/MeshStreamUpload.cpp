/*
 * Moves vertices from CPU memory to a device buffer, and between two CPU streams whose strides may
 * differ. An upload first makes the buffer, possibly in a smaller fall-back layout, then fills it,
 * so the copy has to compare the mesh with the layout the buffer really got.
 */
#include "model/MeshStreamUpload.h"

#include "core/log/Log.h"
#include "model/KzMeshStream.h"
#include "render/VertexDeclarationTable.h"

#include <algorithm>
#include <cstring>

namespace qm {

void copyVertexPrefix(const KzMeshStream& source, KzMeshStream& destination)
{
    const uint32_t n = std::min(source.vertexCount(), destination.vertexCount());
    // The smaller stride bounds each copy: from 32-byte to 24-byte vertices, 24 bytes are copied
    // per vertex and the last 8 are dropped.
    const uint32_t bytes = std::min(source.stride(), destination.stride());
    for (uint32_t i = 0; i < n; ++i)
        std::memcpy(destination.data() + size_t(i) * destination.stride(), source.data() + size_t(i) * source.stride(),
                    bytes);
}

bool copyToDevice(uint32_t lockFlags, KzMeshStream& mesh)
{
    GpuVertexBuffer& buffer = mesh.buffer;
    // Matching kind and stride allow one bulk upload; an empty mesh succeeds without touching the
    // buffer.
    if (buffer.formatId() == mesh.typeId() && buffer.stride() == mesh.stride())
        return mesh.vertexCount() == 0 || buffer.upload(mesh.data(), lockFlags);
    auto* out = static_cast<uint8_t*>(buffer.lock(lockFlags));
    if (!out)
        return false;
    // Both the count and the stride are capped, so the loop stays inside the locked memory and the
    // mesh data.
    const uint32_t n = std::min(mesh.vertexCount(), buffer.count());
    const uint32_t bytes = std::min(buffer.stride(), mesh.stride());
    for (uint32_t i = 0; i < n; ++i)
        std::memcpy(out + size_t(i) * buffer.stride(), mesh.data() + size_t(i) * mesh.stride(), bytes);
    buffer.unlock();
    return true;
}

bool createStreamBuffer(KzMeshStream& mesh, const GpuBufferTarget& target, uint32_t dynamicFlags)
{
    int32_t formatId = mesh.typeId();
    uint32_t stride = mesh.stride();
    const int32_t fallback = VertexDeclarationTable::fallback(formatId);
    // Kinds that are their own fall-back keep their full layout even on the fixed pipeline.
    if (target.fixedPipeline && fallback != formatId) {
        const VertexLayout* layout = vertexLayout(fallback);
        if (!layout)
            return false;
        formatId = fallback;
        stride = layout->stride;
    }
    return mesh.buffer.create(mesh.vertexCount(), target, stride, formatId, dynamicFlags);
}

bool uploadMeshStream(uint32_t dynamicFlags, const GpuBufferTarget& target, KzMeshStream& mesh)
{
    if (!createStreamBuffer(mesh, target, dynamicFlags))
        return Log::systemError("D3DSTREAM: Can't allocate mesh");
    if (!copyToDevice(0, mesh)) {
        // The buffer is dropped again, so a failed copy leaves no allocated buffer with unfilled
        // contents.
        mesh.releaseBuffer();
        return Log::systemError("D3DSTREAM: Can't update mesh data to GPU");
    }
    mesh.uploaded = true;
    return true;
}

} // namespace qm
