/*
 * Turns rigit records into SDK objects in a physics scene: actors with one shape each, and
 * character controllers. For an actor, typedShape sets the geometry, commonShape adds what the
 * shape types share, and describeBody decides whether there is a body; a mesh cooked on the way is
 * released if a later step fails. A controller is created with the record's unscaled sizes and the
 * scene's movement limits, and applyRigitScale sets scaled sizes afterwards. Both kinds carry the
 * caller's user word.
 */
#include "physics/RigitBuilder.h"

#include "core/log/Log.h"
#include "physics/KzPhysicsRigitTypes.h"
#include "physics/PhysicsFilterGlobals.h"
#include "physics/PhysicsGroups.h"
#include "physics/PhysicsPose.h"
#include "physics/PhysicsReportsController.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Controller.h"
#include "platform/physics/ControllerManager.h"
#include "platform/physics/Cooking.h"
#include "platform/physics/Mesh.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"
#include "platform/physics/Shape.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr float kShapeSkinWidth = 0.00025f;
constexpr float kZeroMassDensity = 10.0f;
constexpr float kControllerSkinStart = 0.1f;
constexpr uint32_t kTriggerShapeFlags = phys::ShapeTriggerOnEnter | phys::ShapeTriggerOnLeave |
                                        phys::ShapeDisableRaycasting;
constexpr uint32_t kStaticBodyFlags = phys::BodyDisableGravity | phys::BodyKinematic;
constexpr uint32_t kTriggerActorFlag = 0x1;

// The group a rigit's shapes and actor take: a mesh's group 0 is the unnamed group.
int32_t effectiveGroup(const KzPhysicsRigit& rigit)
{
    return rigit.type() == RigitType::Mesh && rigit.group == 0 ? kPhysicsGroupUnnamed : rigit.group;
}

// Fills the fields that do not depend on the geometry. It runs after typedShape, because the
// isValid check at its end is for the finished descriptor.
bool commonShape(const KzPhysicsRigit& rigit, uint32_t userWord, PhysicsScene& scene, const RigitBuildNames& names,
                 bool featureIndices, phys::ShapeDesc& shape)
{
    shape.name = rigit.id;
    shape.mass = rigit.mass;
    shape.userData = userWord;
    shape.skinWidth = kShapeSkinWidth;
    std::string material = rigit.materials.empty() ? std::string() : rigit.materials.front();
    // An empty list and an empty first name both end here. The rigit is still built, with the
    // default surface.
    if (material.empty()) {
        material = "default";
        Log::error(" Required physics material assign for rigit [%s] in element [%s] for physics model [%s]. Now "
                   "assigned 'default' physics material",
                   material.c_str(), rigit.id.c_str(), names.model);
    }
    shape.materialIndex = scene.surfaceIndex(material.c_str());
    const int32_t group = effectiveGroup(rigit);
    // The group indexes groupMasks below, so a value outside 0 to kPhysicsGroupCount - 1 has to
    // stop here.
    if (group < 0 || group >= kPhysicsGroupCount)
        return Log::error("Physic rigit [%s] has INVALID collision group", rigit.id.c_str());
    shape.group = uint16_t(group);
    shape.groupsMask = PhysicsFilterGlobals::instance().groupMasks[group];
    // A trigger gets no feature indices, even when its mesh has several materials.
    if (rigit.has(KzPhysicsRigit::TRIGGER))
        shape.flags |= kTriggerShapeFlags;
    else if (featureIndices)
        shape.flags |= phys::ShapeFeatureIndices;
    if (!shape.isValid())
        return Log::error(" Can't setup shape for rigit body [%s]: Invalid shape descriptor", rigit.id.c_str());
    return true;
}

bool typedShape(const KzPhysicsRigit& rigit, PhysicsScene& scene, const Vector3& s, const RigitBuildNames& names,
                phys::ShapeDesc& shape)
{
    switch (rigit.type()) {
    case RigitType::Box: {
        const Vector3& size = static_cast<const KzPhysicsRigit_BOX&>(rigit).size;
        shape.type = phys::ShapeType::Box;
        shape.dimensions = {size.x * s.x, size.y * s.y, size.z * s.z};
        return true;
    }
    case RigitType::Capsule:
        shape.type = phys::ShapeType::Capsule;
        // A capsule stays round, so its radius takes the smaller of the two sideways scales:
        // radius 0.5 and height 2 under scale (2, 3, 1) become 0.5 * 1 = 0.5 and 2 * 3 = 6.
        shape.radius = rigit.radius() * std::min(s.x, s.z);
        shape.height = rigit.height() * s.y;
        shape.capsuleFlags = rigit.has(KzPhysicsRigit::SWEPT) ? uint32_t(phys::CapsuleSweptShape) : 0u;
        return true;
    case RigitType::Sphere:
        shape.type = phys::ShapeType::Sphere;
        shape.radius = static_cast<const KzPhysicsRigit_SPHERE&>(rigit).sphereRadius * length(s);
        return true;
    case RigitType::Mesh:
        shape.type = phys::ShapeType::Mesh;
        // The scale goes into the cooking, since no size is set on a mesh shape. The descriptor
        // keeps the mesh, so createRigitActor can release it after a failure.
        shape.mesh = cookRigitMesh(rigit, scene, s, names.model);
        if (!shape.mesh)
            return Log::error(" Can't create rigit [%s]. Allocate triangle mesh first", rigit.id.c_str());
        return true;
    case RigitType::Convex: break;
    }
    return false;
}

bool describeBody(const KzPhysicsRigit& rigit, phys::ActorDesc& actor)
{
    // Only a static rigit with neither a bone nor MODEL_LINK goes without a body. A static one
    // that hangs from a bone gets a kinematic body without gravity instead.
    actor.hasBody = !(rigit.has(KzPhysicsRigit::STATIC) && rigit.bone.empty() && !rigit.has(KzPhysicsRigit::MODEL_LINK));
    if (!actor.hasBody)
        return true;
    phys::BodyDesc& body = actor.body;
    // With mass 0, body.mass keeps its default and the actor is given a density instead.
    if (rigit.mass == 0.0f)
        actor.density = kZeroMassDensity;
    else
        body.mass = rigit.mass;
    body.linearDamping = rigit.linearDamping;
    body.angularDamping = rigit.angularDamping;
    body.maxAngularVelocity = rigit.maxAngularVelocity;
    if (rigit.has(KzPhysicsRigit::STATIC))
        body.flags = kStaticBodyFlags;
    if (!body.isValid())
        return Log::error(" Can't create actor [%s]: Invalid physics body descriptor", rigit.id.c_str());
    return true;
}

// Gives back a cooked mesh that no shape took. A null mesh is ignored, and one with references
// left stays, since something still uses it.
void releaseUnusedMesh(PhysicsScene& scene, phys::Mesh* mesh)
{
    phys::Sdk* sdk = mesh && scene.system() ? scene.system()->getSdk() : nullptr;
    if (sdk && mesh->referenceCount() == 0)
        sdk->releaseMesh(*mesh);
}

} // namespace

// Asks the SDK for the actor only when the descriptor is valid and the scene object exists. Once
// typedShape has succeeded the shape may hold a cooked mesh, so each failing exit after it goes
// through releaseUnusedMesh.
phys::Actor* createRigitActor(const KzPhysicsRigit& rigit, uint32_t userWord, PhysicsScene& scene, const Pose& base,
                              const Vector3& scale, const RigitBuildNames& names)
{
    phys::ShapeDesc shape;
    const bool featureIndices = rigit.type() == RigitType::Mesh && rigit.materials.size() >= 2;
    if (!typedShape(rigit, scene, scale, names, shape))
        return nullptr;
    phys::ActorDesc actor;
    if (!commonShape(rigit, userWord, scene, names, featureIndices, shape) || !describeBody(rigit, actor)) {
        releaseUnusedMesh(scene, shape.mesh);
        return nullptr;
    }
    actor.shapes.push_back(shape);
    actor.group = shape.group;
    // The pose starts relative to the parent; combining it with base in place gives the global
    // pose.
    Pose pose = rigit.rigitToParent;
    multiplyPoses(pose, base);
    actor.globalPose = toPhys(pose);
    actor.flags = rigit.has(KzPhysicsRigit::TRIGGER) ? kTriggerActorFlag : 0;
    actor.userData = userWord;
    actor.name = names.object;
    phys::Actor* made = nullptr;
    if (!actor.isValid())
        Log::error(" Cannot create physics actor [%s]. Invalid descriptor", rigit.id.c_str());
    else if (!scene.nxScene())
        Log::error(" Required scene object to create physics actor");
    else
        made = scene.nxScene()->createActor(actor);
    if (!made)
        releaseUnusedMesh(scene, shape.mesh);
    return made;
}

// Only capsule and box rigits can become controllers; the rigit's mass, materials and TRIGGER flag
// play no part.
phys::Controller* createRigitController(const KzPhysicsRigit& rigit, uint32_t userWord, PhysicsScene& scene,
                                        const Pose& base, const char* objectName)
{
    phys::ControllerDesc desc;
    float centre = kControllerSkinStart * 0.5f;
    if (rigit.type() == RigitType::Capsule) {
        desc.kind = phys::ControllerDesc::Kind::Capsule;
        desc.radius = rigit.radius();
        desc.height = rigit.height();
        // Height is the straight part of the capsule, so the centre sits half of it plus one
        // radius above the lowest point. Radius 0.5 and height 1 give 0.05 + 0.5 + 0.5 = 1.05,
        // which leaves the capsule 0.05 above the parent's origin.
        centre += rigit.height() / 2 + rigit.radius();
    } else if (rigit.type() == RigitType::Box) {
        desc.kind = phys::ControllerDesc::Kind::Box;
        desc.extents = toPhys(static_cast<const KzPhysicsRigit_BOX&>(rigit).size);
        centre += rigit.height() / 2;
    } else {
        Log::error(" Rigit [%s] (%s) is not supported by character controller", rigit.id.c_str(), rigit.typeName());
        return nullptr;
    }
    Pose pose = rigit.rigitToParent;
    // Replaces the rigit's own y offset, while x and z stay. This must come before the
    // multiplication, while y is still measured in the parent's frame.
    pose.translation.y = centre;
    multiplyPoses(pose, base);
    desc.position[0] = pose.translation.x;
    desc.position[1] = pose.translation.y;
    desc.position[2] = pose.translation.z;
    desc.userData = userWord;
    if (!scene.nxScene()) {
        Log::error(" Can't create physics character: Create physics scene [%s] first", scene.displayName());
        return nullptr;
    }
    desc.slopeLimit = scene.slopeLimit();
    desc.skinWidth = scene.skinWidth();
    desc.stepOffset = scene.stepOffset();
    desc.hitReport = scene.system() ? &scene.system()->controllerReport() : nullptr;
    if (!desc.isValid()) {
        Log::error(" Cannot create physics controller. Invalid descriptor");
        return nullptr;
    }
    phys::Controller* controller = scene.controllers().createController(*scene.nxScene(), desc);
    if (!controller)
        return nullptr;
    phys::Actor& actor = controller->actor();
    // A group out of range is pulled to the nearest valid one here, -3 to 0 for example, where
    // createRigitActor refuses the rigit.
    const auto group = uint16_t(std::clamp(effectiveGroup(rigit), 0, kPhysicsGroupCount - 1));
    actor.setGroup(group);
    actor.setName(objectName ? objectName : "");
    actor.setUserData(userWord);
    // The controller brings its own actor and shapes, so they can be tagged only after creation.
    // Each shape gets the same user word as its actor.
    for (uint32_t i = 0; i < actor.shapeCount(); ++i) {
        actor.shape(i).setGroup(group);
        actor.shape(i).setName(objectName ? objectName : "");
        actor.shape(i).setUserData(userWord);
    }
    return controller;
}

// Starts from the rigit's own sizes each time, so repeated calls do not multiply up. Capsules and
// boxes follow the same scale rules as in typedShape.
void applyRigitScale(const KzPhysicsRigit& rigit, const Vector3& s, phys::Controller& controller)
{
    if (rigit.type() == RigitType::Capsule) {
        controller.setRadius(rigit.radius() * std::min(s.x, s.z));
        controller.setHeight(rigit.height() * s.y);
    } else if (rigit.type() == RigitType::Box) {
        const Vector3& size = static_cast<const KzPhysicsRigit_BOX&>(rigit).size;
        controller.setExtents({size.x * s.x, size.y * s.y, size.z * s.z});
    }
}

} // namespace qm
