/*
 * Turns a stored joint into a live SDK joint between two entries of an actor list. The two element
 * indices are resolved to actors first, then the joint fills a descriptor with its own kind and
 * values, and the common anchors, limits and flags are added on top. When only one side is
 * dynamic, the other is replaced by the world before the descriptor is validated and handed to the
 * scene. A failure at any step gives null.
 */
#include "core/log/Log.h"
#include "physics/KzPhysicsDataJoint.h"
#include "physics/PhysicsPose.h"
#include "physics/PhysicsScene.h"
#include "physics/RigitBuilder.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Scene.h"

namespace qm {

namespace {

struct JointSide {
    phys::Actor* actor = nullptr;
    bool dynamic = false;
};

// An index must lie inside the list: with 3 actors, 0 to 2 pass while -1 and 3 are refused. A null
// entry in range is accepted as not dynamic, so it can only be paired with a dynamic actor.
bool resolveSides(const KzPhysicsDataJoint& joint, const std::vector<phys::Actor*>& elementActors, JointSide sides[2])
{
    for (int i = 0; i < 2; ++i) {
        const int32_t index = joint.actors[i].element;
        if (index < 0 || size_t(index) >= elementActors.size())
            return Log::error(" Invalid joint actor[%i] [%s] index = %i", i, joint.id.c_str(), index);
        sides[i].actor = elementActors[size_t(index)];
        sides[i].dynamic = sides[i].actor && sides[i].actor->isDynamic();
    }
    if (!sides[0].dynamic && !sides[1].dynamic)
        return Log::error(" Both actors in joint [%s] cant be STATIC", joint.id.c_str());
    return true;
}

} // namespace

phys::Joint* createDataJoint(const KzPhysicsDataJoint& joint, uint32_t userWord, PhysicsScene& scene,
                             const std::vector<phys::Actor*>& elementActors)
{
    JointSide sides[2];
    if (!resolveSides(joint, elementActors, sides))
        return nullptr;
    phys::JointDesc desc;
    joint.describe(desc);
    for (int i = 0; i < 2; ++i) {
        desc.actors[i] = sides[i].actor;
        desc.localAnchor[i] = toPhys(joint.actors[i].anchor);
        desc.localNormal[i] = toPhys(joint.actors[i].normal);
        desc.localAxis[i] = toPhys(joint.actors[i].axis);
    }
    if (sides[0].dynamic != sides[1].dynamic) {
        // The static side holds against the world, at its anchor carried into world space;
        // a side without actor takes its values as world values.
        const int s = sides[0].dynamic ? 1 : 0;
        const phys::Pose pose = sides[s].actor ? sides[s].actor->globalPose() : phys::Pose{};
        // Both world values are computed from the local ones before the actor is cleared and the
        // global setters change the descriptor.
        const phys::Vec3 anchor = phys::transformPoint(pose, desc.localAnchor[s]);
        const phys::Vec3 axis = phys::rotateVector(pose, desc.localAxis[s]);
        desc.actors[s] = nullptr;
        desc.setGlobalAnchor(anchor);
        desc.setGlobalAxis(axis);
    }
    desc.maxForce = joint.maxForce;
    desc.maxTorque = joint.maxTorque;
    desc.name = joint.id;
    if (joint.has(KzPhysicsDataJoint::COLLISION_ENABLE))
        desc.jointFlags |= phys::JointCollisionEnabled;
    desc.userData = userWord;
    if (!desc.isValid()) {
        Log::error(" Cannot create joint [%s]. Invalid descriptor", joint.id.c_str());
        return nullptr;
    }
    return scene.nxScene() ? scene.nxScene()->createJoint(desc) : nullptr;
}

} // namespace qm
