#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/physics/Descs.h"
#include "platform/physics/SnapshotNotify.h"

namespace qm::phys {

class Sdk;

// The state of all scenes of an SDK, free of any backend: what a save game keeps.
struct SnapshotActor {
    ActorDesc desc; // shapes' mesh pointers are null: see shapeMeshes
    std::vector<std::int32_t> shapeMeshes; // per shape: index into the meshes, -1 for none
    Vec3 linearVelocity, angularVelocity;
    bool sleeping = false;
};

struct SnapshotJoint {
    JointDesc desc; // actor pointers are null: see actorIndices
    std::int32_t actorIndices[2] = {-1, -1}; // into the scene's actors, -1 for the world
};

struct SnapshotMaterial {
    std::uint16_t index = 0;
    MaterialDesc desc;
};

struct SnapshotPairFlags {
    std::uint16_t a = 0, b = 0;
    std::uint32_t flags = 0;
};

struct SnapshotScene {
    SceneDesc desc; // report pointers are null
    std::uint32_t groupCollision[kGroupCount] = {}; // row a, bit b
    std::vector<SnapshotPairFlags> pairFlags; // the non-zero ones, a <= b
    bool filterBool = false;
    FilterOp filterOps[3] = {FilterOp::And, FilterOp::And, FilterOp::And};
    GroupsMask filterConstants[2];
    std::vector<SnapshotMaterial> materials;
    std::vector<SnapshotActor> actors;
    std::vector<SnapshotJoint> joints;
};

struct SnapshotCollection {
    std::string id;
    std::vector<MeshDesc> meshes;
    std::vector<SnapshotScene> scenes;
};

// The timing a restored scene may carry. The game steps 0.0125 s with at most 32 iterations
// per fetch; a saved scene asking for more would make one fetch run for hours.
inline constexpr float kMinRestoredTimestep = 0.001f;
inline constexpr float kMaxRestoredTimestep = 1.0f;
inline constexpr std::uint32_t kMaxRestoredIterations = 32;

SnapshotCollection extractSnapshot(Sdk& sdk, const std::string& id);
std::vector<std::uint8_t> saveSnapshot(const SnapshotCollection& collection);
// False for bytes that are not a whole snapshot; every count is checked against the bytes left.
// Scene timing is held within the restored bounds above.
bool loadSnapshot(std::span<const std::uint8_t> bytes, SnapshotCollection& out);
// A finite pose and velocities, and a body the SDK would take.
bool snapshotActorSound(const SnapshotActor& actor);
// Takes out the actors that are not sound, and the joints on them; their names, in order.
std::vector<std::string> dropUnsoundActors(SnapshotCollection& collection);
// True when every mesh, scene and material can be made and every index points at something:
// what instantiation would refuse as a whole, checked before any SDK is touched.
bool snapshotBuildable(const SnapshotCollection& collection);
// Makes every mesh, scene, material, actor and joint in `sdk`; false at the first mesh,
// scene, material or broken index refused. An actor or joint the SDK refuses is left out
// alone (told to the notify), with the joints on that actor.
bool instantiateSnapshot(const SnapshotCollection& collection, Sdk& sdk, SnapshotNotify& notify);

} // namespace qm::phys
