// Taking a snapshot out of an SDK and putting one back, through the generic interfaces only.
#include <algorithm>

#include "platform/physics/Actor.h"
#include "platform/physics/Cooking.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Mesh.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"
#include "platform/physics/Shape.h"
#include "platform/physics/Snapshot.h"

namespace qm::phys {

namespace {

// Turns a pointer into its place in the list, the form a snapshot can keep. A pointer that is not
// in the list gives -1, which is how a shape without a mesh and a joint end on the world are
// stored.
template <class T> std::int32_t indexOf(const std::vector<T*>& items, const T* item)
{
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : std::int32_t(it - items.begin());
}

SnapshotActor extractActor(Actor& actor, const std::vector<Mesh*>& meshes)
{
    SnapshotActor out;
    ActorDesc& d = out.desc;
    d.globalPose = actor.globalPose();
    d.hasBody = actor.isDynamic();
    if (d.hasBody)
        d.body = actor.bodyDesc();
    d.density = actor.density();
    d.flags = actor.flags();
    d.group = actor.group();
    d.userData = actor.userData();
    d.name = actor.name();
    for (std::uint32_t i = 0; i < actor.shapeCount(); ++i) {
        Shape& shape = actor.shape(i);
        d.shapes.push_back(shape.desc());
        // The pointer means nothing outside this SDK, so it is cleared and the mesh's place goes
        // into shapeMeshes instead. One entry is added for every shape, with or without a mesh, to
        // keep both lists the same length.
        d.shapes.back().mesh = nullptr;
        out.shapeMeshes.push_back(indexOf(meshes, shape.mesh()));
    }
    // A static actor keeps the zero-motion defaults of the record; restoreActor reads these three
    // values for dynamic actors only.
    if (d.hasBody) {
        out.linearVelocity = actor.linearVelocity();
        out.angularVelocity = actor.angularVelocity();
        out.sleeping = actor.isSleeping();
    }
    return out;
}

void extractFilters(Scene& scene, SnapshotScene& out)
{
    // The collision matrix is stored whole, one bit per ordered pair: groups 3 and 5 colliding
    // sets bit 5 of row 3 and bit 3 of row 5. Pair flags are kept for a <= b alone, so the pair 2
    // and 5 is listed once, as {2, 5}.
    for (std::uint16_t a = 0; a < kGroupCount; ++a)
        for (std::uint16_t b = 0; b < kGroupCount; ++b) {
            if (scene.groupCollisionFlag(a, b))
                out.groupCollision[a] |= 1u << b;
            std::uint32_t flags = scene.actorGroupPairFlags(a, b);
            if (a <= b && flags != 0)
                out.pairFlags.push_back({a, b, flags});
        }
    out.filterBool = scene.filterBool();
    scene.filterOps(out.filterOps);
    out.filterConstants[0] = scene.filterConstant0();
    out.filterConstants[1] = scene.filterConstant1();
}

SnapshotScene extractScene(Scene& scene, const std::vector<Mesh*>& meshes)
{
    SnapshotScene out;
    out.desc = scene.desc();
    // Gravity and user data have setters on the scene, so their present values are read from it
    // and put over those of the descriptor.
    out.desc.gravity = scene.gravity();
    out.desc.userData = scene.userData();
    out.desc.triggerReport = nullptr;
    out.desc.contactReport = nullptr;
    extractFilters(scene, out);
    // The counter is wider than the 16-bit index, so the loop still ends if the highest index is
    // 65535. Indices without a material are skipped, and each record carries its own index to keep
    // the gaps.
    for (std::uint32_t i = 0; i <= scene.highestMaterialIndex(); ++i) {
        SnapshotMaterial m{std::uint16_t(i), {}};
        if (scene.material(m.index, m.desc))
            out.materials.push_back(m);
    }
    // One copy of the list serves both the actor records and the joint lookups below, so a joint's
    // index is the place of its actor's record in the snapshot.
    std::vector<Actor*> actors = scene.actors();
    for (Actor* actor : actors)
        out.actors.push_back(extractActor(*actor, meshes));
    for (Joint* joint : scene.joints()) {
        if (joint->isBroken())
            continue;
        SnapshotJoint j{joint->desc(), {-1, -1}};
        for (int i = 0; i < 2; ++i) {
            j.actorIndices[i] = indexOf(actors, joint->desc().actors[i]);
            j.desc.actors[i] = nullptr;
        }
        out.joints.push_back(j);
    }
    return out;
}

void restoreFilters(const SnapshotScene& in, Scene& scene)
{
    // Only the half with b >= a is read back, one call per pair. Clear bits are set too, as false,
    // so the result does not depend on what a new scene starts with.
    for (std::uint16_t a = 0; a < kGroupCount; ++a)
        for (std::uint16_t b = a; b < kGroupCount; ++b)
            scene.setGroupCollisionFlag(a, b, (in.groupCollision[a] >> b) & 1u);
    // Pairs with a group out of range are passed over without failing the restore.
    for (const SnapshotPairFlags& p : in.pairFlags)
        if (p.a < kGroupCount && p.b < kGroupCount)
            scene.setActorGroupPairFlags(p.a, p.b, p.flags);
    scene.setFilterBool(in.filterBool);
    scene.setFilterOps(in.filterOps[0], in.filterOps[1], in.filterOps[2]);
    scene.setFilterConstant0(in.filterConstants[0]);
    scene.setFilterConstant1(in.filterConstants[1]);
}

// Null when the shapes' mesh indices do not hold; an actor the scene refuses is null too.
Actor* restoreActor(const SnapshotActor& in, Scene& scene, const std::vector<Mesh*>& meshes, bool& broken)
{
    // `broken` is written on every path, so the caller can tell two kinds of null apart: true
    // means the snapshot's indices do not hold and the whole restore stops, false means the scene
    // refused this one actor.
    broken = in.shapeMeshes.size() != in.desc.shapes.size();
    if (broken)
        return nullptr;
    ActorDesc desc = in.desc;
    for (std::size_t i = 0; i < desc.shapes.size(); ++i) {
        std::int32_t m = in.shapeMeshes[i];
        broken = m >= std::int32_t(meshes.size());
        if (broken)
            return nullptr;
        desc.shapes[i].mesh = m < 0 ? nullptr : meshes[std::size_t(m)];
    }
    Actor* actor = scene.createActor(desc);
    if (actor && actor->isDynamic()) {
        actor->setLinearVelocity(in.linearVelocity);
        actor->setAngularVelocity(in.angularVelocity);
        // Sleep comes after the velocities, as the last thing done to the body here.
        if (in.sleeping)
            actor->putToSleep();
    }
    return actor;
}

// Null for a joint on a left-out actor or one the scene refuses; `broken` for a bad index.
Joint* restoreJoint(const SnapshotJoint& in, Scene& scene, const std::vector<Actor*>& actors, bool& broken)
{
    JointDesc desc = in.desc;
    for (int i = 0; i < 2; ++i) {
        std::int32_t a = in.actorIndices[i];
        broken = a >= std::int32_t(actors.size());
        if (broken)
            return nullptr;
        desc.actors[i] = a < 0 ? nullptr : actors[std::size_t(a)];
        // A null entry in `actors` stands for an actor the scene refused. Without this test the
        // joint would be made with a null pointer, the same value used for an end on the world.
        if (a >= 0 && !desc.actors[i])
            return nullptr;
    }
    return scene.createJoint(desc);
}

bool restoreScene(const SnapshotScene& in, Sdk& sdk, const std::vector<Mesh*>& meshes, SnapshotNotify& notify)
{
    Scene* scene = sdk.createScene(in.desc);
    if (!scene)
        return false;
    restoreFilters(in, *scene);
    // Materials are set at their saved indices, before the actors whose shapes name them by index.
    // createMaterial would hand out the lowest free index, so saved materials 0 and 2 would come
    // back as 0 and 1.
    for (const SnapshotMaterial& m : in.materials)
        if (!scene->setMaterial(m.index, m.desc))
            return false;
    notify.sceneCreated(*scene);
    std::vector<Actor*> actors;
    bool broken = false;
    for (const SnapshotActor& a : in.actors) {
        Actor* actor = restoreActor(a, *scene, meshes, broken);
        if (broken)
            return false;
        if (!actor)
            notify.actorRefused(a.desc.name.c_str());
        // A refused actor still takes its place, as null. If actor 1 of three is refused, a joint
        // that names index 2 must still find the third actor.
        actors.push_back(actor);
    }
    // Actors are announced once all exist: a listener may release one (a controller's).
    std::vector<Joint*> joints;
    for (const SnapshotJoint& j : in.joints) {
        Joint* joint = restoreJoint(j, *scene, actors, broken);
        if (broken)
            return false;
        if (joint)
            joints.push_back(joint);
    }
    // Joints are announced before any actor is, so no actorCreated listener has yet had the chance
    // to release an actor that a joint holds.
    for (Joint* joint : joints)
        notify.jointCreated(*joint);
    for (Actor* actor : actors)
        if (actor)
            notify.actorCreated(*actor);
    return true;
}

} // namespace

SnapshotCollection extractSnapshot(Sdk& sdk, const std::string& id)
{
    SnapshotCollection out;
    out.id = id;
    std::vector<Mesh*> meshes = sdk.meshes();
    for (Mesh* mesh : meshes)
        out.meshes.push_back(*sdk.meshDesc(*mesh));
    for (Scene* scene : sdk.scenes())
        out.scenes.push_back(extractScene(*scene, meshes));
    return out;
}

bool instantiateSnapshot(const SnapshotCollection& collection, Sdk& sdk, SnapshotNotify& notify)
{
    // Filled in the order of the collection and without nulls, as the first refusal ends the call;
    // shape indices of every scene point into this list. On failure, whatever was already made
    // stays in `sdk`, and nothing here releases it.
    std::vector<Mesh*> meshes;
    for (const MeshDesc& desc : collection.meshes) {
        std::vector<std::uint8_t> cooked;
        // createMesh takes cooked bytes only, while the snapshot keeps the descriptor, so each
        // mesh is cooked again.
        Mesh* mesh = cookMesh(desc, cooked) ? sdk.createMesh(cooked) : nullptr;
        if (!mesh)
            return false;
        meshes.push_back(mesh);
    }
    for (const SnapshotScene& scene : collection.scenes)
        if (!restoreScene(scene, sdk, meshes, notify))
            return false;
    return true;
}

} // namespace qm::phys
