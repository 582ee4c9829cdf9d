#pragma once

#include "core/math/Pose.h"
#include "model/KzMeshStream.h"
#include "model/MeshBounds.h"
#include "model/MeshParts.h"
#include "render/DrawCommit.h"
#include "render/GpuIndexBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class DataStream;
class DeviceStateCache;
class MeshInstance;

// What the device operations of a level need of the renderer.
struct MeshDevice {
    GpuBufferTarget target;
    DeviceStateCache* cache = nullptr;
    // Commits the pending draw state right before a draw.
    DrawCommit commit;
};

// One level of detail of a model element: subsets with materials, vertex streams, an index
// list, a bone table, and its life on the device.
class KzMesh {
public:
    static constexpr uint32_t kMagic = 0x73836505;
    static constexpr uint32_t kAllocated = 1u << 0;
    static constexpr uint32_t kEmptyOrBad = 1u << 2;
    static constexpr uint32_t kDataInMemory = 1u << 3;

    KzMesh() = default;
    ~KzMesh();
    KzMesh(const KzMesh&) = delete;
    KzMesh& operator=(const KzMesh&) = delete;

    // The header form resets the level first; the data form reuses streams of the same kind.
    int32_t read(DataStream& stream, bool isHeader);
    int32_t write(DataStream& stream, bool isHeader);

    bool allocate(const MeshDevice& device, const char* modelName, const char* elementName);
    bool deallocate();
    void dropData();
    void release();
    bool drawSubset(const MeshDevice& device, int32_t subset);
    bool validateTextures() const;

    bool has(uint32_t flag) const { return (meshFlags & flag) != 0; }
    bool usable() const { return !has(kEmptyOrBad); }
    // The streams' dynamic flags: 1 when a subset drawing from the stream has a material with
    // bones, else 0.
    uint32_t dynamicFlags(size_t stream) const;

    std::vector<MeshInstance*> instances;
    uint32_t meshFlags = 0;
    GpuIndexBuffer indexBuffer;
    MeshBounds bounds;
    std::vector<std::unique_ptr<KzMeshStream>> streams;
    std::vector<uint32_t> indices;
    std::vector<MeshSubset> subsets;
    Pose meshTransform;
    Pose skinTransform;
    std::vector<MeshBone> bones;
    std::vector<LipOffsetRecord> lipOffsets;

private:
    int32_t readHeader(DataStream& stream);
    int32_t readData(DataStream& stream);
    int32_t writeHeader(DataStream& stream);
    int32_t writeData(DataStream& stream) const;
    bool makeBad(const char* modelName, const char* elementName);
    bool uploadStreams(const MeshDevice& device);
    bool makeIndexBuffer(const MeshDevice& device);
    bool indicesValid() const;
    friend class MeshInstance;
};

} // namespace qm
