/*
 * Stores, loads and exports the rigid parts of a physics model. The factory picks a class from the
 * stored type id, the shared header code handles the common fields, and virtual hooks add the
 * shape's dimensions at the end. Vertices and triangles travel separately through readData and
 * writeData. Every read mirrors a write field by field, so a change to one side alone breaks
 * stored files.
 */
#include "physics/KzPhysicsRigit.h"

#include "core/math/MathStream.h"
#include "core/math/PoseXml.h"
#include "core/xml/XmlNode.h"
#include "physics/KzPhysicsRigitTypes.h"
#include "physics/PhysicsGroups.h"
#include "physics/PhysicsNames.h"

namespace qm {

namespace {

// Indexed by bit number and therefore tied to the order of KzPhysicsRigit::Flag: 0x20 is bit 5,
// "multimaterial".
constexpr const char* kFlagNames[] = {
    "static", "trigger", "controller", "swept", "modelLink", "multimaterial", "lock-pathfind", "overwrite-pathfind",
};

// Stored sizes in bytes: five 32-bit words for a triangle (three indices, material, unused) and
// three floats for a vertex. They must follow the fields that readData takes.
constexpr uint64_t kTriangleSize = 20;
constexpr uint64_t kVertexSize = 12;

} // namespace

// A type id outside the enum, such as 5, matches no case and gives null, which the caller reports
// as an invalid type.
std::unique_ptr<KzPhysicsRigit> KzPhysicsRigit::create(uint32_t type)
{
    switch (RigitType(type)) {
    case RigitType::Box: return std::make_unique<KzPhysicsRigit_BOX>();
    case RigitType::Capsule: return std::make_unique<KzPhysicsRigit_CAPSULE>();
    case RigitType::Sphere: return std::make_unique<KzPhysicsRigit_SPHERE>();
    case RigitType::Convex: return std::make_unique<KzPhysicsRigit_CONVEX>();
    case RigitType::Mesh: return std::make_unique<KzPhysicsRigit_MESH>();
    }
    return nullptr;
}

// Begins at the flags word: the caller has already consumed the magic and type id to create this
// object. Materials are cleared first, so a repeated read replaces them.
bool KzPhysicsRigit::readHeader(StreamReader& in)
{
    flags = in.u32();
    id = readCutName8(in);
    bone = readCutName8(in);
    const uint32_t materialCount = in.count(2);
    materials.clear();
    // Testing the stream on each pass ends the loop early when the data runs out, instead of
    // adding names up to the full count.
    for (uint32_t i = 0; i < materialCount && in.ok(); ++i)
        materials.push_back(readCutName16(in));
    rigitToParent = readPose(in);
    modelFromRigit = readPose(in);
    group = in.i32();
    mass = in.f32();
    linearDamping = in.f32();
    angularDamping = in.f32();
    maxAngularVelocity = in.f32();
    readTypePart(in);
    return in.ok();
}

void KzPhysicsRigit::writeHeader(StreamWriter& out) const
{
    out.u32(kMagic).u32(uint32_t(type())).u32(flags);
    writeName8Cut(out, id);
    writeName8Cut(out, bone);
    out.u32(uint32_t(materials.size()));
    for (const std::string& material : materials)
        writeName16Cut(out, material);
    writePose(out, rigitToParent);
    writePose(out, modelFromRigit);
    out.i32(group).f32(mass).f32(linearDamping).f32(angularDamping).f32(maxAngularVelocity);
    writeTypePart(out);
}

// Both lists are resized to the stored counts and overwritten, so old geometry does not survive a
// second read.
bool KzPhysicsRigit::readData(StreamReader& in)
{
    const uint32_t vertexCount = in.count(kVertexSize);
    vertices.resize(vertexCount);
    for (Vector3& v : vertices)
        v = readVector(in);
    const uint32_t triangleCount = in.count(kTriangleSize);
    triangles.resize(triangleCount);
    for (PhysicsTriangle& t : triangles) {
        for (uint32_t& index : t.indices)
            index = in.u32();
        t.material = in.u32();
        // Carried along so that writing a loaded rigit keeps the stored word and the 20-byte
        // triangle layout.
        t.unused = in.u32();
    }
    return in.ok();
}

void KzPhysicsRigit::writeData(StreamWriter& out) const
{
    out.u32(uint32_t(vertices.size()));
    for (const Vector3& v : vertices)
        writeVector(out, v);
    out.u32(uint32_t(triangles.size()));
    for (const PhysicsTriangle& t : triangles)
        out.u32(t.indices[0]).u32(t.indices[1]).u32(t.indices[2]).u32(t.material).u32(t.unused);
}

const std::string& KzPhysicsRigit::materialOfSlot(uint32_t slot) const
{
    // Static because the method returns a reference, which must stay valid after the call.
    static const std::string none;
    if (materials.empty())
        return none;
    // With two materials, slot 1 gives the second name, and slot 7 falls back to the first.
    return slot < materials.size() ? materials[slot] : materials[0];
}

// A readable export, not a storage format: damping, the modelFromRigit pose and the geometry lists
// are not written here.
void KzPhysicsRigit::writeXml(XmlNode& parent) const
{
    XmlNode& node = parent.addChild("rigit");
    node.setAttribute("id", "%s", id.c_str());
    node.setAttribute("type", "%s", typeName());
    node.setAttribute("mass", "%2.4f", double(mass));
    node.setAttribute("bone", "%s", bone.c_str());
    for (const std::string& material : materials)
        node.addChild("material").setAttribute("name", "%s", material.c_str());
    node.setAttribute("collision group", "%s", physicsGroupName(group));
    writePoseXml("rigit2parent", node, rigitToParent);
    XmlNode& flagNodes = node.addChild("flags");
    for (uint32_t bit = 0; bit < 8; ++bit) {
        if (flags & (1u << bit))
            flagNodes.addTextChild("flag", "%s", kFlagNames[bit]);
    }
    // The shape's values come last and go onto the same rigit node.
    writeTypeXml(node);
}

void KzPhysicsRigit_BOX::readTypePart(StreamReader& in)
{
    size = readVector(in);
}

void KzPhysicsRigit_BOX::writeTypePart(StreamWriter& out) const
{
    writeVector(out, size);
}

void KzPhysicsRigit_BOX::writeTypeXml(XmlNode& node) const
{
    XmlNode& child = node.addChild("size");
    child.setAttribute("class", "%s", "Vector");
    child.setAttribute("x", "%f", double(size.x));
    child.setAttribute("y", "%f", double(size.y));
    child.setAttribute("z", "%f", double(size.z));
}

// Height is stored before radius, although the XML lists the radius first.
void KzPhysicsRigit_CAPSULE::readTypePart(StreamReader& in)
{
    capsuleHeight = in.f32();
    capsuleRadius = in.f32();
}

void KzPhysicsRigit_CAPSULE::writeTypePart(StreamWriter& out) const
{
    out.f32(capsuleHeight).f32(capsuleRadius);
}

void KzPhysicsRigit_CAPSULE::writeTypeXml(XmlNode& node) const
{
    // Two decimals in a field at least five wide: a radius of 0.5 becomes " 0.50" with a leading
    // space, and finer digits are lost.
    node.setAttribute("radius", "%5.2f", double(capsuleRadius));
    node.setAttribute("height", "%5.2f", double(capsuleHeight));
}

void KzPhysicsRigit_SPHERE::readTypePart(StreamReader& in)
{
    sphereRadius = in.f32();
}

void KzPhysicsRigit_SPHERE::writeTypePart(StreamWriter& out) const
{
    out.f32(sphereRadius);
}

void KzPhysicsRigit_SPHERE::writeTypeXml(XmlNode& node) const
{
    node.setAttribute("radius", "%5.2f", double(sphereRadius));
}

} // namespace qm
