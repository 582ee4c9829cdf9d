/*
 * Moves a level between CPU memory and the device and draws its subsets. allocate uploads the
 * vertex streams, checks the index list against them and builds the index buffer. If one of these
 * steps fails, the level is marked kEmptyOrBad, and allocate and drawSubset then refuse it until
 * the flags are reset by a header read. Instances follow the level: allocate reaches them once the
 * level's own buffers exist, deallocate after those are gone.
 */
#include "model/KzMesh.h"

#include "core/log/Log.h"
#include "model/MeshInstance.h"
#include "model/MeshStreamUpload.h"
#include "platform/gfx/Device.h"

#include <algorithm>

namespace qm {

KzMesh::~KzMesh()
{
    // The instances are still linked during release, so its deallocate can reach them; the links
    // are cut only afterwards.
    release();
    // Instances of a level that goes are left without it.
    for (MeshInstance* instance : instances)
        instance->mesh = nullptr;
}

uint32_t KzMesh::dynamicFlags(size_t stream) const
{
    for (const MeshSubset& s : subsets) {
        if (s.streamIndex == stream && s.material.boneCount > 0)
            return 1;
    }
    return 0;
}

bool KzMesh::indicesValid() const
{
    for (const MeshSubset& s : subsets) {
        if (s.streamIndex >= streams.size() || !streams[s.streamIndex])
            return false;
        // Summed in 64 bits, since a startIndex of 0xFFFFFFFF with an indexCount of 2 would wrap
        // to 1 in 32 bits and pass.
        if (uint64_t(s.startIndex) + s.indexCount > indices.size())
            return false;
        // Indices count from the start of the subset's own stream, so a stream of 100 vertices
        // admits 0 to 99.
        const uint32_t vertices = streams[s.streamIndex]->vertexCount();
        const auto first = indices.begin() + s.startIndex;
        if (std::any_of(first, first + s.indexCount, [vertices](uint32_t i) { return i >= vertices; }))
            return false;
    }
    return true;
}

bool KzMesh::makeBad(const char* modelName, const char* elementName)
{
    Log::systemError("Create BAD mesh [%s.%s]", modelName ? modelName : "NULL", elementName ? elementName : "");
    meshFlags |= kEmptyOrBad;
    // Takes back the streams uploaded before the failing step, so a bad level keeps no buffers.
    deallocate();
    return false;
}

bool KzMesh::uploadStreams(const MeshDevice& device)
{
    for (size_t i = 0; i < streams.size(); ++i) {
        KzMeshStream& mesh = *streams[i];
        if (!createStreamBuffer(mesh, device.target, dynamicFlags(i)))
            return Log::systemError("D3DSTREAM: Can't allocate mesh");
        if (!copyToDevice(0, mesh)) {
            mesh.releaseBuffer();
            return Log::systemError("D3DSTREAM: Can't update mesh data to GPU");
        }
        mesh.uploaded = true;
    }
    return true;
}

bool KzMesh::makeIndexBuffer(const MeshDevice& device)
{
    // A level allocated again while its index buffer exists keeps that buffer and does not refill
    // it.
    if (indexBuffer.buffer())
        return true;
    return indexBuffer.create(device.target, uint32_t(indices.size())) && indexBuffer.fillFrom32(indices);
}

bool KzMesh::allocate(const MeshDevice& device, const char* modelName, const char* elementName)
{
    if (has(kEmptyOrBad) || streams.empty() || !device.target.device)
        return false;
    // The index check needs the CPU index list. After dropData that list is empty, so a subset
    // with indices fails here and the level turns bad; read the data again before a new allocate.
    if (!uploadStreams(device) || !indicesValid() || !makeIndexBuffer(device))
        return makeBad(modelName, elementName);
    meshFlags |= kAllocated;
    for (MeshInstance* instance : instances) {
        // An instance that fails is only logged; the level itself still counts as allocated.
        if (!instance->allocated() && !instance->allocate(device))
            Log::error("Fail to allocate mesh instance");
    }
    return true;
}

bool KzMesh::deallocate()
{
    for (const std::unique_ptr<KzMeshStream>& mesh : streams) {
        if (mesh)
            mesh->releaseBuffer();
    }
    indexBuffer.release();
    meshFlags &= ~kAllocated;
    for (MeshInstance* instance : instances) {
        if (instance->allocated() && !instance->deallocate())
            Log::error("Fail to deallocate mesh instance");
    }
    return true;
}

void KzMesh::dropData()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. The index
    // buffer on the device is not touched, so drawing goes on.
    std::vector<uint32_t>().swap(indices);
    if (!instances.empty())
        return;
    // Weighted streams keep their vertices: skinning reads them.
    for (const std::unique_ptr<KzMeshStream>& mesh : streams) {
        if (mesh && !mesh->has(VertexComponent::BlendWeights))
            mesh->freeVertices();
    }
    meshFlags &= ~kDataInMemory;
}

void KzMesh::release()
{
    deallocate();
    std::vector<uint32_t>().swap(indices);
    // With instances attached, the streams, subsets and bones stay; only the device buffers and
    // the index list are gone.
    if (!instances.empty())
        return;
    streams.clear();
    for (MeshSubset& s : subsets) {
        for (TextureHandle& handle : s.material.handles)
            handle.release(true);
    }
    subsets.clear();
    bones.clear();
    lipOffsets.clear();
    meshFlags &= ~kDataInMemory;
}

bool KzMesh::drawSubset(const MeshDevice& device, int32_t subset)
{
    if (has(kEmptyOrBad) || subset < 0 || size_t(subset) >= subsets.size())
        return false;
    const MeshSubset& s = subsets[size_t(subset)];
    if (s.streamIndex >= streams.size() || !device.target.device || !device.cache)
        return false;
    if (!streams[s.streamIndex]->buffer.bind(*device.cache) || !indexBuffer.bind(*device.cache))
        return false;
    // Runs after both binds, so no state changes between the commit and the draw.
    if (device.commit)
        device.commit();
    return gfx::succeeded(device.target.device->drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                                                     s.vertexCount, s.startIndex, s.primitiveCount));
}

bool KzMesh::validateTextures() const
{
    bool ok = true;
    // The material is checked before ok is tested, so one failure does not stop the later
    // materials from being checked.
    for (const MeshSubset& s : subsets)
        ok = s.material.validateTextures() && ok;
    return ok;
}

} // namespace qm
