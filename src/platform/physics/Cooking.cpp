/*
 * Turns a mesh descriptor into a flat byte stream and back. The writer and reader must keep the
 * same field order: magic, convex byte, points, triangles, material indices, each list led by its
 * count. Both sides apply MeshDesc::isValid().
 */
#include "platform/physics/Cooking.h"

#include "platform/physics/ByteReader.h"
#include "platform/physics/ByteWriter.h"

namespace qm::phys {

namespace {

constexpr std::uint32_t kMeshMagic = 0x48534D51; // "QMSH"

} // namespace

bool cookMesh(const MeshDesc& desc, std::vector<std::uint8_t>& out)
{
    if (!desc.isValid())
        return false;
    ByteWriter w(out);
    w.u32(kMeshMagic);
    w.u8(desc.convex ? 1 : 0);
    w.u32(std::uint32_t(desc.points.size()));
    for (Vec3 p : desc.points)
        w.vec3(p);
    w.u32(std::uint32_t(desc.triangles.size()));
    for (const auto& t : desc.triangles)
        for (std::uint32_t i : t)
            w.u32(i);
    w.u32(std::uint32_t(desc.materialIndices.size()));
    for (std::uint16_t m : desc.materialIndices)
        w.u16(m);
    return true;
}

bool readCookedMesh(std::span<const std::uint8_t> bytes, MeshDesc& out)
{
    ByteReader r(bytes);
    MeshDesc mesh;
    if (r.u32() != kMeshMagic)
        return false;
    mesh.convex = r.u8() != 0;
    // 12 is the size of three 4-byte floats; a count too big for the bytes left becomes 0, so
    // corrupt data cannot force a huge allocation.
    mesh.points.resize(r.count(12));
    for (Vec3& p : mesh.points)
        p = r.vec3();
    mesh.triangles.resize(r.count(12));
    for (auto& t : mesh.triangles)
        for (std::uint32_t& i : t)
            i = r.u32();
    mesh.materialIndices.resize(r.count(2));
    for (std::uint16_t& m : mesh.materialIndices)
        m = r.u16();
    // Failed reads only gave zeros, so one check here covers them all. Trailing bytes are refused
    // too, and `out` is untouched until everything passes.
    if (!r.ok() || !r.atEnd() || !mesh.isValid())
        return false;
    out = std::move(mesh);
    return true;
}

} // namespace qm::phys
