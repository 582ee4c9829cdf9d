#pragma once

#include "model/VertexComponent.h"
#include "model/VertexLayout.h"
#include "render/GpuVertexBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class DataStream;

// Vertices of one of the 25 mesh stream kinds in CPU memory, with the device buffer they
// are copied into. The kind's layout (a table) says where each component sits.
class KzMeshStream {
public:
    static constexpr uint32_t kRecordMagic = 0x89EFA012;

    // A stream of the kind with `count` zeroed vertices; null for a kind outside 0..24 or
    // when memory runs out.
    static std::unique_ptr<KzMeshStream> create(int32_t typeId, uint32_t count = 0);
    ~KzMeshStream();
    KzMeshStream(const KzMeshStream&) = delete;
    KzMeshStream& operator=(const KzMeshStream&) = delete;

    bool has(VertexComponent c) const { return layout_.has(c); }
    // Copies the component's bytes into / out of vertex `index`; nothing for an absent
    // component or a vertex out of range.
    void set(uint32_t index, VertexComponent c, const void* value);
    bool get(uint32_t index, VertexComponent c, void* out) const;
    uint8_t* pointer(uint32_t index, VertexComponent c);
    const uint8_t* pointer(uint32_t index, VertexComponent c) const;
    // Positions, normals and binormals compare by squared distance below 0.00001; the rest
    // bit for bit.
    bool equal(uint32_t index, VertexComponent c, const void* value) const;

    int32_t typeId() const { return typeId_; }
    uint32_t stride() const { return layout_.stride; }
    uint32_t vertexCount() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    uint64_t byteSize() const { return uint64_t(count_) * layout_.stride; }
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }

    // One zeroed vertex at the end, the capacity doubling; its index, or -1 out of memory.
    int32_t appendVertex();
    void freeVertices();
    // Replaces the vertices: u32 count, then count * stride bytes. Bytes read, or negative
    // (the stream is then empty).
    int32_t load(DataStream& stream);
    int32_t save(DataStream& stream) const;

    // Releases the device buffer and clears the uploaded byte; true when a buffer existed.
    bool releaseBuffer();

    bool uploaded = false;
    GpuVertexBuffer buffer;

private:
    KzMeshStream(int32_t typeId, const VertexLayout& layout) : typeId_(typeId), layout_(layout) {}
    // Exactly `count` zeroed vertices; false (nothing changed) out of memory.
    bool resizeExactly(uint32_t count);

    int32_t typeId_;
    VertexLayout layout_;
    std::vector<uint8_t> bytes_;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

} // namespace qm
