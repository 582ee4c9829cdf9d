#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics/Descs.h"

namespace qm::phys {

class Actor;
class Controller;
class Joint;
class Sdk;
class Shape;

struct Ray {
    Vec3 origin;
    Vec3 dir; // unit length
};

struct RaycastHit {
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;
    float distance = 0.0f;
    std::uint32_t faceId = 0;
    std::uint16_t materialIndex = 0;
};

// An oriented box: centre, half extents and rotation rows.
struct OrientedBox {
    Vec3 center;
    Vec3 extents;
    Pose rotation; // its translation is not used
};

// One simulated world. Objects it creates are owned by it and stay valid until released.
// Changes are refused (ErrInvalidOperation) between simulate and fetchResults. Main thread only.
class Scene {
public:
    virtual ~Scene() = default;
    virtual Sdk& sdk() = 0;
    virtual std::uint32_t userData() const = 0;
    virtual void setUserData(std::uint32_t userData) = 0;
    virtual const SceneDesc& desc() const = 0;

    virtual Vec3 gravity() const = 0;
    virtual void setGravity(Vec3 gravity) = 0;
    virtual void setTiming(float maxTimestep, std::uint32_t maxIter, TimeStepMethod method) = 0;

    // Collision filtering between shape groups 0..31.
    virtual void setGroupCollisionFlag(std::uint16_t a, std::uint16_t b, bool collide) = 0;
    virtual bool groupCollisionFlag(std::uint16_t a, std::uint16_t b) const = 0;
    virtual void setActorGroupPairFlags(std::uint16_t a, std::uint16_t b, std::uint32_t flags) = 0;
    virtual std::uint32_t actorGroupPairFlags(std::uint16_t a, std::uint16_t b) const = 0;
    virtual void setFilterBool(bool value) = 0;
    virtual bool filterBool() const = 0;
    virtual void setFilterOps(FilterOp op0, FilterOp op1, FilterOp op2) = 0;
    virtual void filterOps(FilterOp out[3]) const = 0;
    virtual void setFilterConstant0(const GroupsMask& mask) = 0;
    virtual void setFilterConstant1(const GroupsMask& mask) = 0;
    virtual GroupsMask filterConstant0() const = 0;
    virtual GroupsMask filterConstant1() const = 0;

    virtual void setTriggerReport(TriggerReport* report) = 0;
    virtual void setContactReport(ContactReport* report) = 0;

    // Null (and an error report) for an invalid descriptor or while simulating.
    virtual Actor* createActor(const ActorDesc& desc) = 0;
    virtual void releaseActor(Actor& actor) = 0;
    virtual std::vector<Actor*> actors() = 0;
    // Moves an actor to the given place of the list above (the order a snapshot keeps); an
    // index past the end puts it last.
    virtual void placeActor(Actor& actor, std::size_t index) = 0;
    virtual Joint* createJoint(const JointDesc& desc) = 0;
    virtual void releaseJoint(Joint& joint) = 0;
    virtual std::vector<Joint*> joints() = 0;

    // Materials by index; index 0 is the default material and always exists.
    // createMaterial gives the lowest free index, 0 when none is left.
    virtual std::uint16_t createMaterial(const MaterialDesc& desc) = 0;
    virtual bool setMaterial(std::uint16_t index, const MaterialDesc& desc) = 0;
    virtual bool hasMaterial(std::uint16_t index) const = 0;
    virtual bool material(std::uint16_t index, MaterialDesc& out) const = 0;
    virtual bool releaseMaterial(std::uint16_t index) = 0;
    virtual std::uint16_t highestMaterialIndex() const = 0;

    // Character controllers (through ControllerManager).
    virtual Controller* createController(const ControllerDesc& desc) = 0;
    virtual void releaseController(Controller& controller) = 0;

    // Advances by `elapsed` seconds: with the fixed method, whole steps of maxTimestep
    // (at most maxIter), the rest kept for the next call. The results, and the trigger and
    // contact reports, come with fetchResults.
    virtual void simulate(float elapsed) = 0;
    virtual void flushStream() = 0;
    // True when the results are in (always at once here); `errorState` gets the SDK's error.
    virtual bool fetchResults(bool block, std::uint32_t* errorState = nullptr) = 0;
    virtual bool isSimulating() const = 0;
    // The shapes inside each trigger now count as known: the next reports give no enter
    // for them. Used after a saved game is restored, whose triggers already counted them.
    virtual void settleTriggers() {}

    // The closest shape hit by the ray within maxDistance, among shapes whose group bit is in
    // `groups`; shapes that disable ray casts are skipped.
    virtual Shape* raycastClosestShape(const Ray& ray, ShapesType types, RaycastHit& hit,
                                       std::uint32_t groups = kAllGroups, float maxDistance = 3.4e38f) = 0;
    // Whether any shape of the groups overlaps the box.
    virtual bool overlapOrientedBox(const OrientedBox& box, ShapesType types,
                                    std::uint32_t groups = kAllGroups) = 0;
};

} // namespace qm::phys
