#include "model/MeshInstance.h"

#include "core/log/Log.h"
#include "model/MeshStreamUpload.h"
#include "platform/gfx/Device.h"
#include "model/VertexLayout.h"
#include "render/VertexDeclarationTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qm {
namespace {

MeshInstance::LaneBone laneBone(const Pose& m)
{
    MeshInstance::LaneBone out;
    for (int r = 0; r < 3; ++r) {
        const Vector3& row = m.rotation.row[r];
        out.row[r][0] = row.x;
        out.row[r][1] = row.y;
        out.row[r][2] = row.z;
        out.row[r][3] = 0.0f;
    }
    out.translation[0] = m.translation.x;
    out.translation[1] = m.translation.y;
    out.translation[2] = m.translation.z;
    out.translation[3] = 0.0f;
    return out;
}

// Four floats worked lane by lane: each lane is worked out as the plain form works out its
// component (rows in order, then the translation, then the weight), so both give the same floats.
using Lanes = float __attribute__((vector_size(16)));

Lanes lanesOf(const float (&v)[4])
{
    Lanes out;
    std::memcpy(&out, v, sizeof out);
    return out;
}

} // namespace

MeshInstance::MeshInstance(KzMesh& level) : mesh(&level)
{
    level.instances.push_back(this);
}

MeshInstance::~MeshInstance()
{
    if (!streams.empty())
        Log::error("Vertex stream in mesh instance is allocated, deallocate first");
    if (allocated())
        deallocate();
    if (mesh) {
        auto& list = mesh->instances;
        const auto place = std::find(list.begin(), list.end(), this);
        if (place != list.end()) {
            *place = list.back();
            list.pop_back();
        }
    }
}

bool MeshInstance::allocate(const MeshDevice& device)
{
    if (allocated()) {
        Log::error("Mesh instance already allocated. Deallocate first");
        return true;
    }
    if (!mesh || !mesh->usable() || mesh->streams.empty())
        return true;
    if (!device.target.device)
        return false;
    streams.clear();
    streams.resize(mesh->streams.size());
    bool made = false;
    for (size_t i = 0; i < streams.size(); ++i) {
        const KzMeshStream& source = *mesh->streams[i];
        if (!source.has(VertexComponent::BlendWeights))
            continue;
        const int32_t kind = device.target.fixedPipeline ? VertexDeclarationTable::fallback(source.typeId())
                                                         : source.typeId();
        streams[i] = KzMeshStream::create(kind, source.vertexCount());
        made = made || streams[i] != nullptr;
    }
    if (!made) {
        streams.clear();
        return false;
    }
    skin({});
    for (std::unique_ptr<KzMeshStream>& stream : streams) {
        if (stream && !uploadMeshStream(GpuVertexBuffer::kDynamicRewrite, device.target, *stream)) {
            stream.reset();
            Log::error("Can't allocate mesh instance");
        }
    }
    instanceFlags |= kAllocated;
    return true;
}

bool MeshInstance::deallocate()
{
    if (!allocated()) {
        Log::error("Can't deallocate mesh instance: allocate first");
        return false;
    }
    streams.clear();
    instanceFlags &= ~kAllocated;
    return true;
}

void MeshInstance::skin(std::span<const Pose> palette)
{
    if (!mesh)
        return;
    // Vertices name bones by one byte: places past 255 are never read, so the table fits
    // the stack and a frame's skinning allocates nothing. Only the first `bones` places
    // are written and read.
    std::array<LaneBone, kPalettePlaces> table;
    const size_t bones = std::min(mesh->bones.size(), kPalettePlaces);
    if (!palette.empty()) {
        // Palette places at or above the bone count have no matrix.
        Pose zero;
        zero.rotation = Matrix3{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
        const LaneBone none = laneBone(zero);
        std::fill_n(table.begin(), bones, none);
        for (size_t r = 0; r < mesh->bones.size() && r < palette.size(); ++r) {
            const int32_t place = mesh->bones[r].palettePlace();
            if (place >= 0 && size_t(place) < bones)
                table[size_t(place)] = laneBone(palette[r]);
        }
    }
    for (size_t i = 0; i < streams.size() && i < mesh->streams.size(); ++i) {
        if (!streams[i] || streams[i]->vertexCount() == 0)
            continue;
        if (palette.empty())
            copyVertexPrefix(*mesh->streams[i], *streams[i]);
        else
            skinStream(*mesh->streams[i], *streams[i], std::span<const LaneBone>(table.data(), bones));
    }
}

// Component offsets are looked up once; each vertex is then read and written at its stride.
void MeshInstance::skinStream(const KzMeshStream& source, KzMeshStream& destination,
                              std::span<const LaneBone> table) const
{
    const VertexLayout* from = vertexLayout(source.typeId());
    const VertexLayout* to = vertexLayout(destination.typeId());
    using C = VertexComponent;
    if (!from || !to || !from->has(C::Position) || !to->has(C::Position) || !from->has(C::BlendIndices) ||
        !from->has(C::BlendWeights))
        return;
    const size_t bones = table.size();
    const uint32_t n = std::min(source.vertexCount(), destination.vertexCount());
    const auto both = [&](C c) { return from->has(c) && to->has(c); };
    const bool normals = both(C::Normal);
    const bool firstUv = both(C::TexCoord0);
    const bool secondUv = both(C::TexCoord1);
    const size_t inPosition = size_t(from->offset(C::Position)), outPosition = size_t(to->offset(C::Position));
    const size_t inIndices = size_t(from->offset(C::BlendIndices)), inWeights = size_t(from->offset(C::BlendWeights));
    const size_t inNormal = normals ? size_t(from->offset(C::Normal)) : 0;
    const size_t outNormal = normals ? size_t(to->offset(C::Normal)) : 0;
    const size_t inUv0 = firstUv ? size_t(from->offset(C::TexCoord0)) : 0;
    const size_t outUv0 = firstUv ? size_t(to->offset(C::TexCoord0)) : 0;
    const size_t inUv1 = secondUv ? size_t(from->offset(C::TexCoord1)) : 0;
    const size_t outUv1 = secondUv ? size_t(to->offset(C::TexCoord1)) : 0;
    const uint8_t* in = source.data();
    uint8_t* out = destination.data();
    for (uint32_t v = 0; v < n; ++v, in += from->stride, out += to->stride) {
        float p[3];
        uint8_t index[4];
        float weight[4];
        std::memcpy(p, in + inPosition, sizeof p);
        std::memcpy(index, in + inIndices, sizeof index);
        std::memcpy(weight, in + inWeights, sizeof weight);
        // The bones the blend reads, in weight order: the normal reads those of the first three.
        const LaneBone* used[4];
        float usedWeight[4];
        int32_t count = 0, normalCount = 0;
        for (int32_t k = 0; k < 4 && (k == 0 || weight[k] != 0.0f); ++k) {
            if (index[k] < bones) {
                used[count] = &table[index[k]];
                usedWeight[count++] = weight[k];
            }
            if (k < 3)
                normalCount = count;
        }
        // Each bone's rows are read once for the position and the normal.
        float n0[3] = {0.0f, 0.0f, 0.0f};
        if (normals)
            std::memcpy(n0, in + inNormal, sizeof n0);
        Lanes position = {0.0f, 0.0f, 0.0f, 0.0f};
        Lanes normal = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int32_t j = 0; j < count; ++j) {
            const MeshInstance::LaneBone& m = *used[j];
            const Lanes r0 = lanesOf(m.row[0]), r1 = lanesOf(m.row[1]), r2 = lanesOf(m.row[2]);
            const float w = usedWeight[j];
            position = position + ((r0 * p[0] + r1 * p[1]) + r2 * p[2] + lanesOf(m.translation)) * w;
            if (normals && j < normalCount)
                normal = normal + ((r0 * n0[0] + r1 * n0[1]) + r2 * n0[2]) * w;
        }
        std::memcpy(out + outPosition, &position, 12);
        if (firstUv)
            std::memcpy(out + outUv0, in + inUv0, 8);
        if (secondUv)
            std::memcpy(out + outUv1, in + inUv1, 8);
        if (normals)
            std::memcpy(out + outNormal, &normal, 12);
    }
}

bool MeshInstance::uploadSkinned()
{
    bool ok = true;
    for (const std::unique_ptr<KzMeshStream>& stream : streams) {
        if (stream && stream->buffer.buffer())
            ok = copyToDevice(gfx::lock::Discard, *stream) && ok;
    }
    return ok;
}

bool MeshInstance::drawSubset(const MeshDevice& device, int32_t subset)
{
    if (!mesh || !mesh->usable() || subset < 0 || size_t(subset) >= mesh->subsets.size())
        return false;
    const MeshSubset& s = mesh->subsets[size_t(subset)];
    if (s.streamIndex >= streams.size() || s.streamIndex >= mesh->streams.size() || !device.target.device ||
        !device.cache)
        return false;
    const KzMeshStream& stream = streams[s.streamIndex] ? *streams[s.streamIndex] : *mesh->streams[s.streamIndex];
    if (!stream.buffer.bind(*device.cache) || !mesh->indexBuffer.bind(*device.cache))
        return false;
    if (device.commit)
        device.commit();
    return gfx::succeeded(device.target.device->drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                                                     s.vertexCount, s.startIndex, s.primitiveCount));
}

} // namespace qm
