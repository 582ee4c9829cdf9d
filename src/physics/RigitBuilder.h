#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <vector>

namespace qm {

class KzPhysicsDataJoint;
class KzPhysicsRigit;
class PhysicsScene;

namespace phys {
class Actor;
class Controller;
class Joint;
class Mesh;
} // namespace phys

// Names a built object carries: the data resource's name for messages, the physics model's
// game-object name for actors.
struct RigitBuildNames {
    const char* model = "";
    const char* object = "";
};

// The SDK objects of rigit and joint records inside a physics scene. Each failure logs
// and gives null. userWord: the physics model's id with the element or joint index in
// the high 8 bits; base: the pose of the bone or model the rigit hangs from.
phys::Actor* createRigitActor(const KzPhysicsRigit& rigit, uint32_t userWord, PhysicsScene& scene, const Pose& base,
                              const Vector3& scale, const RigitBuildNames& names);
phys::Controller* createRigitController(const KzPhysicsRigit& rigit, uint32_t userWord, PhysicsScene& scene,
                                        const Pose& base, const char* objectName);
// Capsule and box controllers take the model's scale; others are left alone.
void applyRigitScale(const KzPhysicsRigit& rigit, const Vector3& scale, phys::Controller& controller);
// elementActors: one per element of the model (a controller element gives its own actor).
phys::Joint* createDataJoint(const KzPhysicsDataJoint& joint, uint32_t userWord, PhysicsScene& scene,
                             const std::vector<phys::Actor*>& elementActors);
phys::Mesh* cookRigitMesh(const KzPhysicsRigit& rigit, PhysicsScene& scene, const Vector3& scale,
                          const char* modelName);

} // namespace qm
