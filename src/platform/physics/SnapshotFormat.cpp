// Snapshot bytes: one field list per record, walked by the writer and by the reader alike.
#include "platform/physics/ByteReader.h"
#include "platform/physics/ByteWriter.h"
#include "platform/physics/Snapshot.h"

#include <algorithm>
#include <type_traits>

namespace qm::phys {

namespace {

constexpr std::uint32_t kSnapshotMagic = 0x53504D51; // "QMPS"
// loadSnapshot accepts this exact number only. Adding, removing or reordering a field in any list
// below changes the byte layout, so the number has to change with it.
constexpr std::uint32_t kSnapshotVersion = 1;

// The writing side of the field lists. Its methods take non-const references, though they only
// read, so that the same `fields` templates compile for both Out and In; each overload must write
// just what its twin in In reads.
struct Out {
    ByteWriter w;
    void f(float& v) { w.f32(v); }
    void f(double& v) { w.f64(v); }
    void f(std::uint32_t& v) { w.u32(v); }
    void f(std::int32_t& v) { w.u32(std::uint32_t(v)); }
    void f(std::uint16_t& v) { w.u16(v); }
    void f(bool& v) { w.u8(v ? 1 : 0); }
    void f(Vec3& v) { w.vec3(v); }
    void f(Pose& v) { w.pose(v); }
    void f(std::string& v) { w.string(v); }
    template <class E> requires std::is_enum_v<E> void f(E& v) { w.u32(std::uint32_t(v)); }
    // The unnamed size is of use to the reader alone and is taken here to keep the two signatures
    // equal.
    template <class T, class Fn> void list(std::vector<T>& items, std::size_t, Fn fn)
    {
        w.u32(std::uint32_t(items.size()));
        for (T& item : items)
            fn(item);
    }
};

struct In {
    ByteReader r;
    void f(float& v) { v = r.f32(); }
    void f(double& v) { v = r.f64(); }
    void f(std::uint32_t& v) { v = r.u32(); }
    void f(std::int32_t& v) { v = std::int32_t(r.u32()); }
    void f(std::uint16_t& v) { v = r.u16(); }
    void f(bool& v) { v = r.u8() != 0; }
    void f(Vec3& v) { v = r.vec3(); }
    void f(Pose& v) { v = r.pose(); }
    void f(std::string& v) { v = r.string(); }
    template <class E> requires std::is_enum_v<E> void f(E& v) { v = E(r.u32()); }
    template <class T, class Fn> void list(std::vector<T>& items, std::size_t minSize, Fn fn)
    {
        // The count is tested against minSize bytes per item before the resize, so a damaged count
        // cannot ask for more items than the remaining bytes could hold.
        items.resize(r.count(minSize));
        for (T& item : items)
            if (r.ok())
                fn(item);
    }
};

// Declared first so that minimum<T> can walk any record.
template <class IO> void fields(IO& io, GroupsMask& m);
template <class IO> void fields(IO& io, MeshDesc& m);
template <class IO> void fields(IO& io, ShapeDesc& s);
template <class IO> void fields(IO& io, SnapshotActor& a);
template <class IO> void fields(IO& io, SnapshotJoint& j);
template <class IO> void fields(IO& io, SnapshotMaterial& m);
template <class IO> void fields(IO& io, SnapshotScene& s);

// The bytes of a record with empty lists and strings: the least any stored record takes, so
// that a count is checked against what its records really need before anything is allocated.
template <class T> std::size_t minimum()
{
    // Measured by writing a default record, once per type. A MeshDesc gives 13: one byte for
    // `convex` and four for each of three empty list counts. Nested lists ask for the minimum of
    // their own records during this, so a record type must not contain itself, even indirectly:
    // that would re-enter the initialisation of its own static.
    static const std::size_t size = [] {
        std::vector<std::uint8_t> bytes;
        Out out{ByteWriter(bytes)};
        T empty{};
        fields(out, empty);
        return bytes.size();
    }();
    return size;
}

template <class IO> void fields(IO& io, GroupsMask& m)
{
    for (std::uint32_t& bits : m.bits)
        io.f(bits);
}

template <class IO> void fields(IO& io, MeshDesc& m)
{
    io.f(m.convex);
    // The sizes given here are the bytes of one item: three 4-byte floats for a point, three
    // 4-byte indices for a triangle, and 2 for a material index.
    io.list(m.points, 12, [&](Vec3& p) { io.f(p); });
    io.list(m.triangles, 12, [&](std::array<std::uint32_t, 3>& t) {
        for (std::uint32_t& i : t)
            io.f(i);
    });
    io.list(m.materialIndices, 2, [&](std::uint16_t& i) { io.f(i); });
}

template <class IO> void fields(IO& io, ShapeDesc& s)
{
    // The mesh pointer is not written; the actor's shapeMeshes list carries the link. The comma
    // operator runs its operands from left to right, which fixes the order of the bytes.
    io.f(s.type), io.f(s.localPose), io.f(s.flags), io.f(s.group);
    fields(io, s.groupsMask);
    io.f(s.materialIndex), io.f(s.density), io.f(s.mass), io.f(s.skinWidth), io.f(s.userData), io.f(s.name);
    io.f(s.dimensions), io.f(s.radius), io.f(s.height), io.f(s.capsuleFlags), io.f(s.planeNormal);
    io.f(s.planeDistance);
}

template <class IO> void fields(IO& io, BodyDesc& b)
{
    io.f(b.mass), io.f(b.linearDamping), io.f(b.angularDamping), io.f(b.maxAngularVelocity);
    io.f(b.wakeUpCounter), io.f(b.sleepLinearVelocity), io.f(b.solverIterationCount), io.f(b.flags);
}

template <class IO> void fields(IO& io, SnapshotActor& a)
{
    ActorDesc& d = a.desc;
    io.f(d.globalPose), io.f(d.hasBody);
    // The body is stored even when hasBody is false. No field's presence depends on another's
    // value, which is what lets minimum<T> find the least size from a default record.
    fields(io, d.body);
    io.f(d.density), io.f(d.flags), io.f(d.group), io.f(d.userData), io.f(d.name);
    // The two lists carry separate counts, so bytes can load with lengths that differ;
    // snapshotBuildable and restoreActor compare them.
    io.list(d.shapes, minimum<ShapeDesc>(), [&](ShapeDesc& s) { fields(io, s); });
    io.list(a.shapeMeshes, 4, [&](std::int32_t& i) { io.f(i); });
    io.f(a.linearVelocity), io.f(a.angularVelocity), io.f(a.sleeping);
}

template <class IO> void fields(IO& io, JointLimit& l) { io.f(l.value), io.f(l.restitution), io.f(l.hardness); }
template <class IO> void fields(IO& io, SpringDesc& s) { io.f(s.spring), io.f(s.damper), io.f(s.targetValue); }
template <class IO> void fields(IO& io, MotorDesc& m) { io.f(m.velTarget), io.f(m.maxForce), io.f(m.freeSpin); }

template <class IO> void fields(IO& io, SnapshotJoint& j)
{
    JointDesc& d = j.desc;
    // The indices take the place of the descriptor's actor pointers, which are not stored. The
    // fields of every joint type follow, whatever `type` says.
    io.f(d.type), io.f(j.actorIndices[0]), io.f(j.actorIndices[1]);
    for (int i = 0; i < 2; ++i)
        io.f(d.localNormal[i]), io.f(d.localAxis[i]), io.f(d.localAnchor[i]);
    io.f(d.maxForce), io.f(d.maxTorque), io.f(d.jointFlags), io.f(d.typeFlags), io.f(d.name), io.f(d.userData);
    io.f(d.projectionMode), io.f(d.projectionDistance), io.f(d.projectionAngle), io.f(d.swingAxis);
    // The order of the pointers in this list, and in the one for the springs, is the order of the
    // records in the bytes.
    for (JointLimit* l : {&d.twistLimitLow, &d.twistLimitHigh, &d.swingLimit, &d.limitLow, &d.limitHigh})
        fields(io, *l);
    for (SpringDesc* s : {&d.twistSpring, &d.swingSpring, &d.jointSpring, &d.spring})
        fields(io, *s);
    fields(io, d.motor);
    io.f(d.maxDistance), io.f(d.minDistance), io.f(d.pulley[0]), io.f(d.pulley[1]);
    io.f(d.distance), io.f(d.stiffness), io.f(d.ratio);
}

template <class IO> void fields(IO& io, MaterialDesc& m)
{
    io.f(m.dynamicFriction), io.f(m.staticFriction), io.f(m.restitution), io.f(m.dynamicFrictionV);
    io.f(m.staticFrictionV), io.f(m.dirOfAnisotropy), io.f(m.flags), io.f(m.frictionCombineMode);
    io.f(m.restitutionCombineMode), io.f(m.hasSpring), io.f(m.spring), io.f(m.damper), io.f(m.targetValue);
}

template <class IO> void fields(IO& io, SnapshotMaterial& m)
{
    io.f(m.index);
    fields(io, m.desc);
}

template <class IO> void fields(IO& io, SnapshotScene& s)
{
    SceneDesc& d = s.desc;
    io.f(d.gravity), io.f(d.maxTimestep), io.f(d.maxIter), io.f(d.timeStepMethod), io.f(d.simType);
    io.f(d.flags), io.f(d.userData);
    // These rows have no count in front, so a change of kGroupCount changes the layout as well.
    for (std::uint32_t& row : s.groupCollision)
        io.f(row);
    // A pair takes 8 bytes: two 16-bit groups and 32 bits of flags.
    io.list(s.pairFlags, 8, [&](SnapshotPairFlags& p) { io.f(p.a), io.f(p.b), io.f(p.flags); });
    io.f(s.filterBool);
    for (FilterOp& op : s.filterOps)
        io.f(op);
    fields(io, s.filterConstants[0]);
    fields(io, s.filterConstants[1]);
    io.list(s.materials, minimum<SnapshotMaterial>(), [&](SnapshotMaterial& m) { fields(io, m); });
    io.list(s.actors, minimum<SnapshotActor>(), [&](SnapshotActor& a) { fields(io, a); });
    io.list(s.joints, minimum<SnapshotJoint>(), [&](SnapshotJoint& j) { fields(io, j); });
}

template <class IO> void fields(IO& io, SnapshotCollection& c)
{
    io.f(c.id);
    io.list(c.meshes, minimum<MeshDesc>(), [&](MeshDesc& m) { fields(io, m); });
    io.list(c.scenes, minimum<SnapshotScene>(), [&](SnapshotScene& s) { fields(io, s); });
}

// Non-positive and NaN steps stay as read: the scene descriptor refuses them.
void boundRestoredTiming(SceneDesc& d)
{
    // A NaN fails this comparison too. Clamping without the test would lift a step of -1 to 0.001
    // and hide a bad value; with it, 5 becomes 1, 0.00001 becomes 0.001, and 0.0125 is unchanged.
    if (d.maxTimestep > 0)
        d.maxTimestep = std::clamp(d.maxTimestep, kMinRestoredTimestep, kMaxRestoredTimestep);
    // Only an upper bound: 1000 becomes 32, while smaller counts, 0 included, pass through.
    d.maxIter = std::min(d.maxIter, kMaxRestoredIterations);
}

} // namespace

std::vector<std::uint8_t> saveSnapshot(const SnapshotCollection& collection)
{
    std::vector<std::uint8_t> bytes;
    Out out{ByteWriter(bytes)};
    out.w.u32(kSnapshotMagic);
    out.w.u32(kSnapshotVersion);
    fields(out, const_cast<SnapshotCollection&>(collection)); // the writer only reads
    return bytes;
}

bool loadSnapshot(std::span<const std::uint8_t> bytes, SnapshotCollection& out)
{
    In in{ByteReader(bytes)};
    // The magic is read before the version, in the order saveSnapshot writes them, and a wrong
    // magic ends the test at once.
    if (in.r.u32() != kSnapshotMagic || in.r.u32() != kSnapshotVersion)
        return false;
    // Read into a local, so `out` is untouched when the load fails.
    SnapshotCollection collection;
    fields(in, collection);
    // Both tests are needed: ok() catches bytes that end too early, atEnd() catches extra ones
    // after the last field. Whether indices and descriptors hold is left to snapshotBuildable.
    if (!in.r.ok() || !in.r.atEnd())
        return false;
    for (SnapshotScene& scene : collection.scenes)
        boundRestoredTiming(scene.desc);
    out = std::move(collection);
    return true;
}

} // namespace qm::phys
