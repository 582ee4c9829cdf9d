/*
 * Reads and writes a level as two records, each opened by kMagic: a header with subsets, poses,
 * bounds, bones and lip offsets, and a data part with vertex streams and indices. The header comes
 * first, because reading it releases the level and would throw away data already loaded. Success
 * returns the bytes moved, taken as the difference of stream positions; failure is negative. Each
 * writer puts out its fields in the order the matching reader takes them, so a change to one needs
 * the same change to the other.
 */
#include "model/KzMesh.h"

#include "core/math/MathStream.h"
#include "core/stream/RecordNames.h"
#include "model/MeshStreamRecord.h"

namespace qm {
namespace {

constexpr uint64_t kMinStreamBytes = 12;

void readBone(StreamReader& in, MeshBone& bone)
{
    bone.name = readName16(in);
    bone.paletteSlot = in.u32();
    bone.boneOffset = readPose(in);
    bone.boneReference = readPose(in);
    readBoneTransform(in, bone.bind);
}

void writeBone(StreamWriter& out, const MeshBone& bone)
{
    writeName16(out, bone.name);
    out.u32(bone.paletteSlot);
    writePose(out, bone.boneOffset);
    writePose(out, bone.boneReference);
    writeBoneTransform(out, bone.bind);
}

} // namespace

int32_t KzMesh::read(DataStream& stream, bool isHeader)
{
    return isHeader ? readHeader(stream) : readData(stream);
}

int32_t KzMesh::write(DataStream& stream, bool isHeader)
{
    return isHeader ? writeHeader(stream) : writeData(stream);
}

int32_t KzMesh::readHeader(DataStream& stream)
{
    // Releasing first frees the old device buffers and texture handles. Zeroing the flags next
    // also lifts kEmptyOrBad, which gives a level that went bad another chance.
    release();
    meshFlags = 0;
    indexBuffer.reset();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (in.u32() != kMagic || in.failed())
        return -1;
    subsets.resize(in.count(MeshSubset::kMinBytes));
    for (MeshSubset& s : subsets) {
        s.streamIndex = in.u32();
        s.unused = in.u32();
        s.vertexCount = in.u32();
        s.startIndex = in.u32();
        s.indexCount = in.u32();
        s.primitiveCount = in.u32();
        // The material reads straight from the stream, not through this reader, so an earlier
        // failure has to be caught before it starts.
        if (in.failed() || s.material.read(stream) < 0)
            return -1;
        s.bounds.read(in);
    }
    meshTransform = readPose(in);
    skinTransform = readPose(in);
    bounds.read(in);
    bones.resize(in.count(MeshBone::kMinBytes));
    for (MeshBone& bone : bones)
        readBone(in, bone);
    lipOffsets.resize(in.count(sizeof(LipOffsetRecord)));
    for (LipOffsetRecord& record : lipOffsets) {
        for (BoneTransform& t : record)
            readBoneTransform(in, t);
    }
    if (in.failed())
        return -1;
    // A level without subsets is a valid record: the byte count is still returned, but the flag
    // keeps the level from being allocated or drawn.
    if (subsets.empty())
        meshFlags |= kEmptyOrBad;
    return stream.tell() - start;
}

int32_t KzMesh::readData(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (in.u32() != kMagic || in.failed())
        return -1;
    const uint32_t count = in.count(kMinStreamBytes);
    if (in.failed())
        return -1;
    // Streams from an earlier read survive the resize and can be refilled in place; added slots
    // start null.
    streams.resize(count);
    for (std::unique_ptr<KzMeshStream>& mesh : streams) {
        const int32_t position = stream.tell();
        if (mesh && reloadMeshStream(stream, *mesh) >= 0)
            continue;
        // A failed reload may have consumed part of the record, so go back to its start before
        // reading it as a new stream.
        stream.setPosition(position);
        const int32_t result = readMeshStream(stream, mesh);
        if (result < 0) {
            // No stream is left half read: a draw or an allocation would meet an empty one.
            streams.clear();
            return result;
        }
    }
    indices.resize(in.count(4));
    for (uint32_t& index : indices)
        index = in.u32();
    if (in.failed())
        return -1;
    meshFlags |= kDataInMemory;
    return stream.tell() - start;
}

int32_t KzMesh::writeHeader(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u32(kMagic).u32(uint32_t(subsets.size()));
    for (MeshSubset& s : subsets) {
        // Three indices make a triangle, so 36 indices give 12 primitives. The stored count is
        // replaced too, which is why this method is not const.
        s.primitiveCount = s.indexCount / 3;
        out.u32(s.streamIndex).u32(s.unused).u32(s.vertexCount).u32(s.startIndex).u32(s.indexCount);
        out.u32(s.primitiveCount);
        // The material writes to the stream itself, so it is tried only while the words before it
        // went out.
        const int32_t material = out.ok() ? s.material.write(stream) : -1;
        if (material < 0)
            return material;
        s.bounds.write(out);
    }
    writePose(out, meshTransform);
    writePose(out, skinTransform);
    bounds.write(out);
    out.u32(uint32_t(bones.size()));
    for (const MeshBone& bone : bones)
        writeBone(out, bone);
    out.u32(uint32_t(lipOffsets.size()));
    for (const LipOffsetRecord& record : lipOffsets) {
        for (const BoneTransform& t : record)
            writeBoneTransform(out, t);
    }
    return out.ok() ? stream.tell() - start : out.result();
}

int32_t KzMesh::writeData(DataStream& stream) const
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u32(kMagic).u32(uint32_t(streams.size()));
    for (const std::unique_ptr<KzMeshStream>& mesh : streams) {
        // The count already written includes this slot, so a null stream has to fail the whole
        // write instead of being skipped.
        if (!mesh || writeMeshStream(stream, *mesh) < 0)
            return -1;
    }
    out.u32(uint32_t(indices.size()));
    for (uint32_t index : indices)
        out.u32(index);
    return out.ok() ? stream.tell() - start : out.result();
}

} // namespace qm
