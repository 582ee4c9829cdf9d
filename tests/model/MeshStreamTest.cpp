/*
 * Checks vertex streams from their stored record to their device buffer. A record is a 12-byte
 * head of magic, kind and vertex count followed by raw vertices; reading yields a stream whose
 * kind fixes the stride and the place of each component. The tests build records in memory, read
 * and write them back, and feed in broken ones. Others create streams directly to check growth,
 * component offsets, comparison and the conversion to the layout used for upload.
 */
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "model/KzMeshStream.h"
#include "model/MeshStreamRecord.h"
#include "model/MeshStreamUpload.h"
#include "model/VertexBounds.h"
#include "platform/gfx/Device.h"
#include "render/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qm {
namespace {

using VC = VertexComponent;

// The number of vertex bytes is given apart from the count, so a record can promise more than it
// holds. Each byte stores its own offset, which lets a test tell from a value where it was read.
// The stream is rewound, ready for reading.
MemoryStream record(uint32_t magic, uint32_t typeId, uint32_t count, int32_t vertexBytes)
{
    MemoryStream s;
    StreamWriter out(s);
    out.u32(magic).u32(typeId).u32(count);
    for (int32_t i = 0; i < vertexBytes; ++i)
        out.u8(uint8_t(i));
    s.setPosition(0);
    return s;
}

TEST(MeshStreamRecord, ReadsTheStoredLayoutAndWritesTheSameBytes)
{
    // Kind 0: two 20-byte vertices after the 12-byte head.
    MemoryStream file = record(0x89EFA012, 0, 2, 40);
    std::unique_ptr<KzMeshStream> mesh;
    ASSERT_EQ(readMeshStream(file, mesh), 52);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->typeId(), 0);
    EXPECT_EQ(mesh->vertexCount(), 2u);
    EXPECT_EQ(mesh->pointer(1, VC::TexCoord0)[0], 32); // byte 20 + 12 of the vertices
    MemoryStream copy;
    EXPECT_EQ(writeMeshStream(copy, *mesh), 52);
    EXPECT_EQ(std::memcmp(copy.data(), file.data(), 52), 0);
}

TEST(MeshStreamRecord, BadRecordsGiveNoStream)
{
    // In the third case 39 bytes are one short of two 20-byte vertices. In the last, 0x4000000 is
    // 2^26, so a stride of 64 bytes or more already brings the total to 2^32.
    struct Case {
        uint32_t magic, typeId, count;
        int32_t bytes;
    };
    // Wrong magic, kind 25, vertices missing, a count whose bytes overflow 32 bits.
    for (const Case& c : {Case{0x89EFA013, 0, 1, 20}, Case{0x89EFA012, 25, 0, 0}, Case{0x89EFA012, 0, 2, 39},
                          Case{0x89EFA012, 23, 0x4000000, 76}}) {
        MemoryStream file = record(c.magic, c.typeId, c.count, c.bytes);
        // Starts out non-null, so the check for null below proves that a failed read clears the
        // caller's pointer.
        std::unique_ptr<KzMeshStream> mesh = KzMeshStream::create(0);
        EXPECT_LT(readMeshStream(file, mesh), 0) << c.typeId;
        EXPECT_EQ(mesh, nullptr);
    }
}

// Every float of every component of every kind, set in turn to a NaN, an infinity or a
// value beyond the bound, refuses the stream; the bound itself is taken.
TEST(MeshStreamRecord, AFloatComponentNotFiniteOrBeyondTheBoundRefusesTheStream)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1.0e30f, -2.0f * kMaxVertexComponent};
    const VC floats[] = {VC::Position, VC::Normal, VC::Binormal, VC::TexCoord0, VC::TexCoord1, VC::BlendWeights};
    for (int32_t kind = 0; kind < kMeshStreamKinds; ++kind) {
        const VertexLayout& layout = *vertexLayout(kind);
        for (const VC c : floats) {
            if (!layout.has(c))
                continue;
            // One slot per float: a position has 12 / 4 = 3 of them, a texture coordinate 2.
            for (uint32_t slot = 0; slot < componentBytes(c) / 4; ++slot) {
                // Five values to refuse, then the negative bound itself, which must still be
                // accepted.
                for (const float value : {bad[0], bad[1], bad[2], bad[3], bad[4], -kMaxVertexComponent}) {
                    // Two vertices of zeros; the second one's float takes the value.
                    MemoryStream file;
                    StreamWriter out(file);
                    out.u32(KzMeshStream::kRecordMagic).u32(uint32_t(kind)).u32(2);
                    std::vector<uint8_t> vertices(size_t(layout.stride) * 2, 0);
                    // Skips the whole first vertex, then goes to the component and to the float
                    // within it. A reader that checked only the first vertex would miss the value.
                    std::memcpy(vertices.data() + layout.stride + size_t(layout.offset(c)) + 4 * slot, &value, 4);
                    out.bytes(vertices.data(), int32_t(vertices.size()));
                    file.setPosition(0);
                    std::unique_ptr<KzMeshStream> mesh;
                    // A NaN compares false here, so it counts as refused without a case of its
                    // own.
                    const bool taken = std::fabs(value) <= kMaxVertexComponent;
                    EXPECT_EQ(readMeshStream(file, mesh) >= 0, taken) << kind << " " << int32_t(c) << " " << value;
                    EXPECT_EQ(mesh != nullptr, taken);
                }
            }
        }
    }
}

TEST(MeshStreamRecord, EmptyRecordAllocatesNothingAndReloadKeepsTheKind)
{
    MemoryStream file = record(0x89EFA012, 4, 0, 0);
    std::unique_ptr<KzMeshStream> mesh;
    // The return value is the number of bytes consumed, here the head alone.
    ASSERT_EQ(readMeshStream(file, mesh), 12);
    EXPECT_EQ(mesh->vertexCount(), 0u);
    EXPECT_EQ(mesh->capacity(), 0u);
    EXPECT_EQ(mesh->data(), nullptr);

    // A reload works in place and cannot change the kind: a record of kind 5 is refused with -1 by
    // a stream of kind 4. The matching record returns 12 + 32 = 44.
    MemoryStream other = record(0x89EFA012, 5, 0, 0);
    EXPECT_EQ(reloadMeshStream(other, *mesh), -1);
    MemoryStream same = record(0x89EFA012, 4, 1, 32);
    EXPECT_EQ(reloadMeshStream(same, *mesh), 44);
    EXPECT_EQ(mesh->vertexCount(), 1u);
}

TEST(KzMeshStream, AppendDoublesTheCapacity)
{
    auto mesh = KzMeshStream::create(0);
    // appendVertex returns the index of the new vertex. Capacity goes from 1 to 2 to 4, so the
    // third vertex leaves one place spare.
    EXPECT_EQ(mesh->appendVertex(), 0);
    EXPECT_EQ(mesh->capacity(), 1u);
    EXPECT_EQ(mesh->appendVertex(), 1);
    EXPECT_EQ(mesh->appendVertex(), 2);
    EXPECT_EQ(mesh->capacity(), 4u);
    EXPECT_EQ(KzMeshStream::create(25), nullptr);
}

TEST(KzMeshStream, ComponentsFollowTheLayoutAndPositionsCompareByDistance)
{
    auto mesh = KzMeshStream::create(9, 1); // D+Bump+Weights
    const float position[3] = {1.0f, 2.0f, 3.0f};
    mesh->set(0, VC::Position, position);
    // The binormal starts at byte 32 and takes 12 bytes, which puts the bone indices at 44. A
    // component the kind lacks, such as colour, has no pointer.
    EXPECT_EQ(mesh->pointer(0, VC::BlendIndices) - mesh->data(), 44);
    EXPECT_EQ(mesh->pointer(0, VC::Binormal) - mesh->data(), 32);
    EXPECT_FALSE(mesh->has(VC::Color));
    EXPECT_EQ(mesh->pointer(0, VC::Color), nullptr);
    // The tolerance for positions lies between these two: a distance of about 0.002 still counts
    // as equal, 0.004 does not.
    const float near[3] = {1.002f, 2.0f, 3.0f};
    const float far[3] = {1.004f, 2.0f, 3.0f};
    EXPECT_TRUE(mesh->equal(0, VC::Position, near));
    EXPECT_FALSE(mesh->equal(0, VC::Position, far));
    // Texture coordinates compare bit for bit.
    const float uv[2] = {0.0f, 0.0f};
    const float uvOff[2] = {0.0f, 0.0001f};
    EXPECT_TRUE(mesh->equal(0, VC::TexCoord0, uv));
    EXPECT_FALSE(mesh->equal(0, VC::TexCoord0, uvOff));
}

TEST(KzMeshStream, TempKindStoresTheVerticesOfKindTwo)
{
    // The texture coordinate at byte 16 takes 8 bytes and so ends the 24-byte vertex.
    auto temp = KzMeshStream::create(24, 1);
    EXPECT_EQ(temp->stride(), 24u);
    EXPECT_EQ(temp->pointer(0, VC::TexCoord0) - temp->data(), 16);
    EXPECT_FALSE(temp->has(VC::Normal));
}

TEST(MeshStreamUpload, PrefixCopyKeepsPositionAndFirstTexCoord)
{
    auto weighted = KzMeshStream::create(1, 2);
    const float position[3] = {4.0f, 5.0f, 6.0f};
    const float uv[2] = {0.25f, 0.75f};
    const float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // Fills vertex 1 and not vertex 0, so the copy has to step by each stream's own stride to find
    // it.
    weighted->set(1, VC::Position, position);
    weighted->set(1, VC::TexCoord0, uv);
    weighted->set(1, VC::BlendWeights, weights);
    auto plain = KzMeshStream::create(0, 2);
    copyVertexPrefix(*weighted, *plain);
    EXPECT_TRUE(plain->equal(1, VC::Position, position));
    EXPECT_TRUE(plain->equal(1, VC::TexCoord0, uv));
}

TEST(MeshStreamUpload, FixedPipelineBuffersHoldTheFallbackLayout)
{
    test::RecordingRenderer r;
    ASSERT_TRUE(r.start(VideoSettings{}));
    GpuBufferTarget target{r.device->device(), true, true};
    auto mesh = KzMeshStream::create(9, 2);
    const float position[3] = {4.0f, 5.0f, 6.0f};
    mesh->set(1, VC::Position, position);
    ASSERT_TRUE(uploadMeshStream(0, target, *mesh));
    EXPECT_TRUE(mesh->uploaded);
    // Kind 9 is stored on the device as kind 4, while the stream in memory keeps its own kind.
    EXPECT_EQ(mesh->buffer.formatId(), 4);
    EXPECT_EQ(mesh->buffer.stride(), 32u);
    auto* bytes = static_cast<const uint8_t*>(mesh->buffer.lock(gfx::lock::ReadOnly));
    ASSERT_NE(bytes, nullptr);
    // Vertex 1 begins at byte 32, the stride of the fall-back layout. In the stream's own layout
    // it would begin later, as the bone indices alone start at byte 44.
    EXPECT_EQ(std::memcmp(bytes + 32, position, sizeof position), 0);
    mesh->buffer.unlock();
}

} // namespace
} // namespace qm
