/*
 * Skins a mesh level on the CPU for one object and draws the result. allocate makes a destination
 * stream for each weighted source stream; after that a frame runs skin, uploadSkinned and
 * drawSubset in that order, since skin changes only memory and the upload carries it to the
 * device. Slots in streams match the level's streams by index, and an empty slot means the level's
 * own stream is drawn. The level holds a plain pointer to each instance, which the constructor
 * adds and the destructor removes.
 */
#include "model/MeshInstance.h"

#include "core/log/Log.h"
#include "core/math/Lanes.h"
#include "model/MeshStreamUpload.h"
#include "platform/gfx/Device.h"
#include "model/VertexLayout.h"
#include "render/VertexDeclarationTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qm {
namespace {

// Row r is later scaled by component r of the vertex and the rows are summed. The fourth lane is
// filled with zero so that it adds nothing and is never uninitialised.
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

// Each lane is worked out as the plain form works out its component (rows in order, then the
// translation, then the weight), so both give the same floats.

// Where a skinned vertex's blended components sit in the source and the destination.
struct SkinPlaces {
    size_t inPosition, outPosition, inIndices, inWeights, inNormal, outNormal;
};

// Copied by memcpy because a vertex component is only a byte address at some stride, which may not
// be cast to a float pointer.
float floatAt(const uint8_t* bytes)
{
    float out;
    std::memcpy(&out, bytes, sizeof out);
    return out;
}

// The 8 bytes of a component, from each source vertex to its destination vertex.
void copyComponent(const uint8_t* in, uint32_t inStride, uint8_t* out, uint32_t outStride, uint32_t count)
{
    // The 8 bytes are one texture coordinate pair of two floats.
    for (uint32_t v = 0; v < count; ++v, in += inStride, out += outStride)
        std::memcpy(out, in, 8);
}

// Blends bone k of the vertex into its position (and, for the first three, its normal) when
// the bone's place is in the table.
template <bool Normals>
inline void blendBone(const MeshInstance::LaneBone* table, size_t bones, uint8_t place, float weight, bool normal3,
                      Lanes px, Lanes py, Lanes pz, Lanes nx, Lanes ny, Lanes nz, Lanes& position, Lanes& normal)
{
    // The bone's share is dropped and the remaining weights are not scaled up to make good for it.
    if (place >= bones)
        return;
    const MeshInstance::LaneBone& m = table[place];
    const Lanes r0 = lanesAt(m.row[0]), r1 = lanesAt(m.row[1]), r2 = lanesAt(m.row[2]);
    const Lanes w = splat(weight);
    // With two bones of weight 0.5 and no rotation, one moving x by 2 and the other by 0, x = 10
    // becomes (10 + 2) * 0.5 + 10 * 0.5 = 11.
    position = position + ((r0 * px + r1 * py) + r2 * pz + lanesAt(m.translation)) * w;
    // A normal is a direction, so the translation is left out. The sum is stored as it comes,
    // without being brought back to unit length.
    if (Normals && normal3)
        normal = normal + ((r0 * nx + r1 * ny) + r2 * nz) * w;
}

// The blend reads the bones in weight order up to the first zero weight after the first; the
// normal reads those of the first three.
template <bool Normals>
void skinVertices(const uint8_t* in, uint32_t inStride, uint8_t* out, uint32_t outStride, uint32_t count,
                  const SkinPlaces& at, std::span<const MeshInstance::LaneBone> bones)
{
    const MeshInstance::LaneBone* table = bones.data();
    const size_t places = bones.size();
    for (uint32_t v = 0; v < count; ++v, in += inStride, out += outStride) {
        const uint8_t* p = in + at.inPosition;
        const uint8_t* n = in + at.inNormal;
        const uint8_t* w = in + at.inWeights;
        const uint8_t* index = in + at.inIndices;
        const Lanes px = splat(floatAt(p)), py = splat(floatAt(p + 4)), pz = splat(floatAt(p + 8));
        const Lanes nx = Normals ? splat(floatAt(n)) : Lanes{}, ny = Normals ? splat(floatAt(n + 4)) : Lanes{},
                    nz = Normals ? splat(floatAt(n + 8)) : Lanes{};
        Lanes position = {0.0f, 0.0f, 0.0f, 0.0f};
        Lanes normal = {0.0f, 0.0f, 0.0f, 0.0f};
        const auto blend = [&](int k, bool normal3) {
            blendBone<Normals>(table, places, index[k], floatAt(w + 4 * k), normal3, px, py, pz, nx, ny, nz,
                               position, normal);
        };
        // The first bone is blended whatever its weight. Weights 0.7, 0.3, 0, 0 blend two bones;
        // weights 0.5, 0, 0.5, 0 blend only the first, because the zero ends the chain.
        blend(0, true);
        if (floatAt(w + 4) != 0.0f) {
            blend(1, true);
            if (floatAt(w + 8) != 0.0f) {
                blend(2, true);
                if (floatAt(w + 12) != 0.0f)
                    blend(3, false);
            }
        }
        storeThree(out + at.outPosition, position);
        if (Normals)
            storeThree(out + at.outNormal, normal);
    }
}

} // namespace

// The level now points at this object, so it must stay at one address; copying is deleted for that
// reason.
MeshInstance::MeshInstance(KzMesh& level) : mesh(&level)
{
    level.instances.push_back(this);
}

MeshInstance::~MeshInstance()
{
    if (!streams.empty())
        Log::error("Vertex stream in mesh instance is allocated, deallocate first");
    // Must come before leaving the list only in the sense that both are done here: a forgotten
    // deallocate is logged above and then made up for.
    if (allocated())
        deallocate();
    if (mesh) {
        auto& list = mesh->instances;
        const auto place = std::find(list.begin(), list.end(), this);
        // The last entry fills the gap, which avoids shifting the list but does not keep its
        // order.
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
    // Nothing to skin is not an error, but kAllocated stays clear, so a later deallocate would log
    // and return false.
    if (!mesh || !mesh->usable() || mesh->streams.empty())
        return true;
    if (!device.target.device)
        return false;
    streams.clear();
    streams.resize(mesh->streams.size());
    bool made = false;
    for (size_t i = 0; i < streams.size(); ++i) {
        const KzMeshStream& source = *mesh->streams[i];
        // Leaves the slot null instead of skipping it, which keeps the indices in step with the
        // level's streams.
        if (!source.has(VertexComponent::BlendWeights))
            continue;
        // The fixed pipeline may need another layout than the source has, which is why skinStream
        // looks up the offsets of both sides.
        const int32_t kind = device.target.fixedPipeline ? VertexDeclarationTable::fallback(source.typeId())
                                                         : source.typeId();
        streams[i] = KzMeshStream::create(kind, source.vertexCount());
        made = made || streams[i] != nullptr;
    }
    // Reached when no stream has weights or when every create failed; the slots are cleared so
    // that the instance looks untouched.
    if (!made) {
        streams.clear();
        return false;
    }
    // An empty palette copies the level's vertices, so the buffers hold drawable contents before
    // the first skinning.
    skin({});
    for (std::unique_ptr<KzMeshStream>& stream : streams) {
        // A failed upload costs only its own slot: drawSubset then falls back to the level's
        // unskinned stream, and the instance still counts as allocated.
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
        // The table starts uninitialised, so every place that can be read gets a zero matrix
        // first; a bone without a palette entry then adds nothing.
        std::fill_n(table.begin(), bones, none);
        // The palette is in bone order, the table in the order vertices refer to. If bone 2 has
        // palette place 0, palette[2] goes to table[0], and a vertex with index 0 follows bone 2.
        // Negative places and those past the table are skipped.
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
    // Without these components there is nothing to blend, and the destination keeps its contents.
    if (!from || !to || !from->has(C::Position) || !to->has(C::Position) || !from->has(C::BlendIndices) ||
        !from->has(C::BlendWeights))
        return;
    // The smaller count keeps both the reads and the writes inside their streams.
    const uint32_t n = std::min(source.vertexCount(), destination.vertexCount());
    const auto both = [&](C c) { return from->has(c) && to->has(c); };
    const bool normals = both(C::Normal);
    SkinPlaces at{};
    at.inPosition = size_t(from->offset(C::Position));
    at.outPosition = size_t(to->offset(C::Position));
    at.inIndices = size_t(from->offset(C::BlendIndices));
    at.inWeights = size_t(from->offset(C::BlendWeights));
    // Normals are blended only if both layouts have them. The choice is made once per stream
    // through the template argument, so the vertex loop doesn't repeat it.
    if (normals) {
        at.inNormal = size_t(from->offset(C::Normal));
        at.outNormal = size_t(to->offset(C::Normal));
        skinVertices<true>(source.data(), from->stride, destination.data(), to->stride, n, at, table);
    } else {
        skinVertices<false>(source.data(), from->stride, destination.data(), to->stride, n, at, table);
    }
    // Texture coordinates are copied as they are, in a pass of their own.
    for (C uv : {C::TexCoord0, C::TexCoord1})
        if (both(uv))
            copyComponent(source.data() + from->offset(uv), from->stride, destination.data() + to->offset(uv),
                          to->stride, n);
}

bool MeshInstance::uploadSkinned()
{
    bool ok = true;
    for (const std::unique_ptr<KzMeshStream>& stream : streams) {
        // The copy stands to the left of "&& ok", so a failure does not keep the remaining streams
        // from being uploaded.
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
    // An instance that was never allocated has no slots, so it fails here and does not draw the
    // level's streams.
    if (s.streamIndex >= streams.size() || s.streamIndex >= mesh->streams.size() || !device.target.device ||
        !device.cache)
        return false;
    // The instance's skinned copy wins; a null slot selects the level's stream of the same index.
    const KzMeshStream& stream = streams[s.streamIndex] ? *streams[s.streamIndex] : *mesh->streams[s.streamIndex];
    if (!stream.buffer.bind(*device.cache) || !mesh->indexBuffer.bind(*device.cache))
        return false;
    // Runs after both buffers are bound and right before the draw call; the hook is optional.
    if (device.commit)
        device.commit();
    return gfx::succeeded(device.target.device->drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                                                     s.vertexCount, s.startIndex, s.primitiveCount));
}

} // namespace qm
