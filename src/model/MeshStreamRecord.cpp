/*
 * Stores a mesh stream as two head words followed by the body that the stream class loads and
 * saves itself. Both readers check the head first, and each function returns the bytes covered,
 * head included, or a negative value on failure.
 */
#include "model/MeshStreamRecord.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/KzMeshStream.h"

namespace qm {
namespace {

constexpr int32_t kHeadBytes = 8;

// The type id after a good magic, or -1.
int32_t readHead(DataStream& stream)
{
    StreamReader in(stream);
    const uint32_t magic = in.u32();
    const uint32_t typeId = in.u32();
    // The type id is range-checked while still unsigned, so the cast below cannot turn a large
    // value negative.
    if (in.failed() || magic != KzMeshStream::kRecordMagic || typeId >= uint32_t(kMeshStreamKinds))
        return -1;
    return int32_t(typeId);
}

} // namespace

int32_t readMeshStream(DataStream& stream, std::unique_ptr<KzMeshStream>& out)
{
    // Cleared before anything is read, so each early return leaves the caller with null.
    out.reset();
    const int32_t typeId = readHead(stream);
    if (typeId < 0)
        return -1;
    std::unique_ptr<KzMeshStream> mesh = KzMeshStream::create(typeId);
    if (!mesh)
        return -1;
    const int32_t body = mesh->load(stream);
    if (body < 0)
        return body;
    out = std::move(mesh);
    return kHeadBytes + body;
}

int32_t reloadMeshStream(DataStream& stream, KzMeshStream& existing)
{
    const int32_t typeId = readHead(stream);
    // The kind is compared before load runs, so a mismatch leaves the existing vertices untouched.
    if (typeId < 0 || typeId != existing.typeId())
        return -1;
    const int32_t body = existing.load(stream);
    return body < 0 ? body : kHeadBytes + body;
}

int32_t writeMeshStream(DataStream& stream, const KzMeshStream& mesh)
{
    StreamWriter out(stream);
    out.u32(KzMeshStream::kRecordMagic).u32(uint32_t(mesh.typeId()));
    if (!out.ok())
        return out.result();
    const int32_t body = mesh.save(stream);
    return body < 0 ? body : out.result() + body;
}

} // namespace qm
