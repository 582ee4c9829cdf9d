// What can be known of a snapshot before any SDK object is released for it.
#include <cmath>

#include "platform/physics/Snapshot.h"

namespace qm::phys {

namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const Pose& p)
{
    return finite(p.rows[0]) && finite(p.rows[1]) && finite(p.rows[2]) && finite(p.pos);
}

// Checks upper bounds only, because a negative index is a valid value: no mesh for a shape, the
// world for a joint. The two shape lists run in parallel, so their lengths must agree before an
// index can be matched to its shape.
bool referencesHold(const SnapshotScene& scene, std::size_t meshCount)
{
    for (const SnapshotActor& actor : scene.actors) {
        if (actor.shapeMeshes.size() != actor.desc.shapes.size())
            return false;
        for (std::int32_t m : actor.shapeMeshes)
            if (m >= std::int32_t(meshCount))
                return false;
    }
    for (const SnapshotJoint& joint : scene.joints)
        for (std::int32_t a : joint.actorIndices)
            if (a >= std::int32_t(scene.actors.size()))
                return false;
    return true;
}

// Drops the scene's unsound actors and the joints that hang on them; the other joints'
// actor indices follow the actors that stay.
void dropFromScene(SnapshotScene& scene, std::vector<std::string>& dropped)
{
    // Maps old actor places to new ones, with -1 for a dropped actor. If the second of three
    // actors is unsound, the map is {0, -1, 1}: a joint on actors {0, 2} becomes {0, 1}, and a
    // joint on {1, 2} goes.
    std::vector<std::int32_t> newIndex(scene.actors.size(), -1);
    std::vector<SnapshotActor> kept;
    for (std::size_t i = 0; i < scene.actors.size(); ++i) {
        if (snapshotActorSound(scene.actors[i])) {
            newIndex[i] = std::int32_t(kept.size());
            kept.push_back(std::move(scene.actors[i]));
        } else {
            dropped.push_back(scene.actors[i].desc.name);
        }
    }
    std::vector<SnapshotJoint> joints;
    for (SnapshotJoint& joint : scene.joints) {
        bool onDropped = false;
        for (std::int32_t& a : joint.actorIndices) {
            // The world (-1) stays as it is and never condemns a joint. An index past the old list
            // also stays; the kept list is no longer than the old one, so referencesHold still
            // refuses it.
            if (a < 0 || std::size_t(a) >= newIndex.size())
                continue;
            onDropped = onDropped || newIndex[std::size_t(a)] < 0;
            a = newIndex[std::size_t(a)];
        }
        if (!onDropped)
            joints.push_back(joint);
    }
    scene.actors = std::move(kept);
    scene.joints = std::move(joints);
}

} // namespace

bool snapshotActorSound(const SnapshotActor& actor)
{
    // The body is looked at only when there is one, so a static actor is not judged by values it
    // does not use.
    return finite(actor.desc.globalPose) && finite(actor.linearVelocity) && finite(actor.angularVelocity)
        && (!actor.desc.hasBody || actor.desc.body.isValid());
}

bool snapshotBuildable(const SnapshotCollection& collection)
{
    // Actor soundness is not part of this answer; snapshotActorSound judges that, and
    // dropUnsoundActors acts on it.
    for (const MeshDesc& mesh : collection.meshes)
        if (!mesh.isValid())
            return false;
    for (const SnapshotScene& scene : collection.scenes) {
        if (!scene.desc.isValid() || !referencesHold(scene, collection.meshes.size()))
            return false;
        for (const SnapshotMaterial& m : scene.materials)
            if (!m.desc.isValid())
                return false;
    }
    return true;
}

std::vector<std::string> dropUnsoundActors(SnapshotCollection& collection)
{
    std::vector<std::string> dropped;
    for (SnapshotScene& scene : collection.scenes)
        dropFromScene(scene, dropped);
    return dropped;
}

} // namespace qm::phys
