#pragma once

#include <cstdint>
#include <string>

#include "platform/physics/Descs.h"

namespace qm::phys {

class Scene;
class Shape;

// A rigid actor of a scene, owned by it: static without a body, else dynamic
// (kinematic with BodyKinematic). Main thread only.
class Actor {
public:
    virtual ~Actor() = default;
    virtual Scene& scene() = 0;
    virtual bool isDynamic() const = 0;
    virtual bool readBodyFlag(std::uint32_t flag) const = 0;
    virtual std::uint32_t bodyFlags() const = 0;
    virtual std::uint32_t flags() const = 0;
    virtual std::uint16_t group() const = 0;
    virtual void setGroup(std::uint16_t group) = 0;
    virtual std::uint32_t userData() const = 0;
    virtual void setUserData(std::uint32_t userData) = 0;
    virtual const std::string& name() const = 0;
    virtual void setName(const std::string& name) = 0;

    virtual std::uint32_t shapeCount() const = 0;
    virtual Shape& shape(std::uint32_t index) = 0;

    virtual Pose globalPose() const = 0;
    virtual void setGlobalPose(const Pose& pose) = 0;
    // Kinematic actors: the pose to reach at the end of the next step.
    virtual void moveGlobalPose(const Pose& pose) = 0;

    virtual float mass() const = 0;
    virtual const BodyDesc& bodyDesc() const = 0;
    virtual float density() const = 0;
    virtual Vec3 linearVelocity() const = 0;
    virtual Vec3 angularVelocity() const = 0;
    virtual void setLinearVelocity(Vec3 v) = 0;
    virtual void setAngularVelocity(Vec3 v) = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;

    virtual void addForceAtLocalPos(Vec3 force, Vec3 localPos, ForceMode mode, bool wake) = 0;
    virtual void addForceAtPos(Vec3 force, Vec3 worldPos, ForceMode mode, bool wake) = 0;
    virtual void addLocalTorque(Vec3 torque, ForceMode mode, bool wake) = 0;
    virtual void addForce(Vec3 force, ForceMode mode, bool wake) = 0;
};

} // namespace qm::phys
