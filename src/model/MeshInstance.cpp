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

Vector3 load3(const uint8_t* p)
{
    Vector3 v;
    std::memcpy(&v.x, p, 12);
    return v;
}

void store3(uint8_t* p, const Vector3& v)
{
    std::memcpy(p, &v.x, 12);
}

Vector3 transformPoint(const Vector3& p, const Pose& m)
{
    return multiply(p, m.rotation) + m.translation;
}

// The table's matrix of a blend index; none (zero weight) at or above the table's size.
const Pose* bone(std::span<const Pose> table, uint8_t index)
{
    return index < table.size() ? &table[index] : nullptr;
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
    // the stack and a frame's skinning allocates nothing.
    std::array<Pose, kPalettePlaces> table;
    const size_t bones = std::min(mesh->bones.size(), kPalettePlaces);
    if (!palette.empty()) {
        // Palette places at or above the bone count have no matrix.
        Pose zero;
        zero.rotation = Matrix3{{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
        std::fill_n(table.begin(), bones, zero);
        for (size_t r = 0; r < mesh->bones.size() && r < palette.size(); ++r) {
            const int32_t place = mesh->bones[r].palettePlace();
            if (place >= 0 && size_t(place) < bones)
                table[size_t(place)] = palette[r];
        }
    }
    for (size_t i = 0; i < streams.size() && i < mesh->streams.size(); ++i) {
        if (!streams[i] || streams[i]->vertexCount() == 0)
            continue;
        if (palette.empty())
            copyVertexPrefix(*mesh->streams[i], *streams[i]);
        else
            skinStream(*mesh->streams[i], *streams[i], std::span<const Pose>(table.data(), bones));
    }
}

// Component offsets are looked up once; each vertex is then read and written at its stride.
void MeshInstance::skinStream(const KzMeshStream& source, KzMeshStream& destination,
                              std::span<const Pose> table) const
{
    const VertexLayout* from = vertexLayout(source.typeId());
    const VertexLayout* to = vertexLayout(destination.typeId());
    using C = VertexComponent;
    if (!from || !to || !from->has(C::Position) || !to->has(C::Position) || !from->has(C::BlendIndices) ||
        !from->has(C::BlendWeights))
        return;
    const uint32_t n = std::min(source.vertexCount(), destination.vertexCount());
    const auto both = [&](C c) { return from->has(c) && to->has(c); };
    const bool normals = both(C::Normal);
    const bool firstUv = both(C::TexCoord0);
    const bool secondUv = both(C::TexCoord1);
    const uint8_t* in = source.data();
    uint8_t* out = destination.data();
    for (uint32_t v = 0; v < n; ++v, in += from->stride, out += to->stride) {
        const Vector3 p = load3(in + from->offset(C::Position));
        uint8_t index[4];
        float weight[4];
        std::memcpy(index, in + from->offset(C::BlendIndices), sizeof index);
        std::memcpy(weight, in + from->offset(C::BlendWeights), sizeof weight);
        Vector3 position;
        for (int32_t k = 0; k < 4 && (k == 0 || weight[k] != 0.0f); ++k) {
            if (const Pose* m = bone(table, index[k]))
                position = position + transformPoint(p, *m) * weight[k];
        }
        store3(out + to->offset(C::Position), position);
        if (firstUv)
            std::memcpy(out + to->offset(C::TexCoord0), in + from->offset(C::TexCoord0), 8);
        if (secondUv)
            std::memcpy(out + to->offset(C::TexCoord1), in + from->offset(C::TexCoord1), 8);
        if (!normals)
            continue;
        const Vector3 n0 = load3(in + from->offset(C::Normal));
        Vector3 normal;
        for (int32_t k = 0; k < 3 && (k == 0 || weight[k] != 0.0f); ++k) {
            if (const Pose* m = bone(table, index[k]))
                normal = normal + multiply(n0, m->rotation) * weight[k];
        }
        store3(out + to->offset(C::Normal), normal);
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
