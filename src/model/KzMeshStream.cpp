/*
 * Keeps vertices interleaved in one byte array, where the layout gives the stride and each
 * component's offset. count_ is the number of vertices in use and capacity_ the number there is
 * room for. Component access goes through pointer, which returns null for an absent component or
 * an index past count_. Growing, loading or freeing replaces the storage, so a pointer must not be
 * kept across those calls.
 */
#include "model/KzMeshStream.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/VertexBounds.h"

#include <cstring>
#include <new>

namespace qm {
namespace {

// Compared with a squared distance, so it stands for about 0.00316 units.
constexpr float kNearSquared = 0.00001f;

bool comparesByDistance(VertexComponent c)
{
    return c == VertexComponent::Position || c == VertexComponent::Normal || c == VertexComponent::Binormal;
}

} // namespace

std::unique_ptr<KzMeshStream> KzMeshStream::create(int32_t typeId, uint32_t count)
{
    const VertexLayout* layout = vertexLayout(typeId);
    if (!layout)
        return nullptr;
    std::unique_ptr<KzMeshStream> stream(new KzMeshStream(typeId, *layout));
    if (count > 0 && !stream->resizeExactly(count))
        return nullptr;
    return stream;
}

KzMeshStream::~KzMeshStream()
{
    releaseBuffer();
}

bool KzMeshStream::resizeExactly(uint32_t count)
{
    try {
        // The new block is complete before the swap, so a failed allocation leaves the old
        // vertices alone; for a moment both blocks exist.
        std::vector<uint8_t> fresh(size_t(count) * layout_.stride, 0);
        bytes_.swap(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    count_ = capacity_ = count;
    return true;
}

uint8_t* KzMeshStream::pointer(uint32_t index, VertexComponent c)
{
    if (!has(c) || index >= count_)
        return nullptr;
    // With a stride of 32 and an offset of 12, vertex 3 has the component at byte 3 * 32 + 12 =
    // 108.
    return bytes_.data() + size_t(index) * layout_.stride + size_t(layout_.offset(c));
}

const uint8_t* KzMeshStream::pointer(uint32_t index, VertexComponent c) const
{
    return const_cast<KzMeshStream*>(this)->pointer(index, c);
}

void KzMeshStream::set(uint32_t index, VertexComponent c, const void* value)
{
    if (uint8_t* p = pointer(index, c))
        std::memcpy(p, value, componentBytes(c));
}

bool KzMeshStream::get(uint32_t index, VertexComponent c, void* out) const
{
    const uint8_t* p = pointer(index, c);
    if (!p)
        return false;
    std::memcpy(out, p, componentBytes(c));
    return true;
}

bool KzMeshStream::equal(uint32_t index, VertexComponent c, const void* value) const
{
    const uint8_t* p = pointer(index, c);
    if (!p)
        return false;
    if (!comparesByDistance(c))
        return std::memcmp(p, value, componentBytes(c)) == 0;
    float a[3];
    float b[3];
    std::memcpy(a, p, sizeof a);
    std::memcpy(b, value, sizeof b);
    float squared = 0.0f;
    for (int32_t i = 0; i < 3; ++i)
        squared += (a[i] - b[i]) * (a[i] - b[i]);
    // A gap of 0.003 on one axis gives 0.000009 and counts as equal; 0.004 gives 0.000016 and does
    // not.
    return squared < kNearSquared;
}

int32_t KzMeshStream::appendVertex()
{
    if (count_ == capacity_) {
        // Doubles from the current capacity: an empty stream goes 1, 2, 4, and one loaded with
        // exactly 5 vertices grows to 10.
        uint32_t grown = capacity_ > 0 ? capacity_ : 1;
        while (grown < count_ + 1)
            grown *= 2;
        try {
            bytes_.resize(size_t(grown) * layout_.stride, 0);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        capacity_ = grown;
    }
    std::memset(bytes_.data() + size_t(count_) * layout_.stride, 0, layout_.stride);
    return int32_t(count_++);
}

void KzMeshStream::freeVertices()
{
    std::vector<uint8_t>().swap(bytes_);
    count_ = capacity_ = 0;
}

int32_t KzMeshStream::load(DataStream& stream)
{
    freeVertices();
    StreamReader in(stream);
    const uint32_t count = in.count(layout_.stride);
    if (in.failed())
        return -1;
    // An empty stream is no failure: only the four bytes of the count were read.
    if (count == 0)
        return 4;
    if (!resizeExactly(count))
        return -1;
    // A float component that is not finite or lies beyond the bound refuses the stream.
    if (!in.bytes(bytes_.data(), int32_t(bytes_.size())) || firstVertexOutOfBounds(*this) >= 0) {
        freeVertices();
        return -1;
    }
    return 4 + int32_t(bytes_.size());
}

int32_t KzMeshStream::save(DataStream& stream) const
{
    StreamWriter out(stream);
    // byteSize follows count_, so spare capacity is not written: 5 vertices of 32 bytes save 160
    // bytes even with room for 8.
    out.u32(count_).bytes(bytes_.data(), int32_t(byteSize()));
    return out.result();
}

bool KzMeshStream::releaseBuffer()
{
    uploaded = false;
    return buffer.release();
}

} // namespace qm
