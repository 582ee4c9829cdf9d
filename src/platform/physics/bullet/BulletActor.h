#pragma once

#include <memory>
#include <vector>

#include "platform/physics/Actor.h"

class btCollisionObject;
class btCompoundShape;
class btRigidBody;
struct btBroadphaseProxy;

namespace qm::phys::bullet {

class BulletScene;
class BulletShape;

// An actor: one rigid body (static, kinematic or dynamic) over its shapes, which are put in
// a compound unless the actor has a single shape at its origin.
class BulletActor final : public Actor {
public:
    BulletActor(BulletScene& scene, const ActorDesc& desc);
    ~BulletActor() override;

    Scene& scene() override;
    bool isDynamic() const override { return desc_.hasBody; }
    bool readBodyFlag(std::uint32_t flag) const override { return (bodyFlags() & flag) != 0; }
    std::uint32_t bodyFlags() const override { return desc_.hasBody ? desc_.body.flags : 0; }
    std::uint32_t flags() const override { return desc_.flags; }
    std::uint16_t group() const override { return desc_.group; }
    void setGroup(std::uint16_t group) override { desc_.group = group; }
    std::uint32_t userData() const override { return desc_.userData; }
    void setUserData(std::uint32_t userData) override { desc_.userData = userData; }
    const std::string& name() const override { return desc_.name; }
    void setName(const std::string& name) override { desc_.name = name; }

    std::uint32_t shapeCount() const override { return std::uint32_t(shapes_.size()); }
    Shape& shape(std::uint32_t index) override;

    Pose globalPose() const override;
    void setGlobalPose(const Pose& pose) override;
    void moveGlobalPose(const Pose& pose) override;

    float mass() const override { return mass_; }
    const BodyDesc& bodyDesc() const override;
    float density() const override { return desc_.density; }
    Vec3 linearVelocity() const override;
    Vec3 angularVelocity() const override;
    void setLinearVelocity(Vec3 v) override;
    void setAngularVelocity(Vec3 v) override;
    bool isSleeping() const override;
    void wakeUp() override;
    void putToSleep() override;

    void addForceAtLocalPos(Vec3 force, Vec3 localPos, ForceMode mode, bool wake) override;
    void addForceAtPos(Vec3 force, Vec3 worldPos, ForceMode mode, bool wake) override;
    void addLocalTorque(Vec3 torque, ForceMode mode, bool wake) override;
    void addForce(Vec3 force, ForceMode mode, bool wake) override;

    // The actor of a body of this backend; null for other collision objects (query probes).
    static BulletActor* of(const btCollisionObject* object);
    static BulletActor* of(const btBroadphaseProxy* proxy);

    BulletScene& bulletScene() const { return scene_; }

    btRigidBody* body() const { return body_.get(); }
    BulletShape& bulletShape(std::uint32_t index) const { return *shapes_[index]; }
    // The shape of a hit on the body: the compound child, else the only shape.
    BulletShape& shapeAt(int childIndex) const;
    bool isKinematic() const { return readBodyFlag(BodyKinematic); }
    bool hasTriggerShape() const { return hasTrigger_; }
    // Whether the actor may collide with others at all: no trigger shape, collision not disabled.
    bool takesPairs() const { return takesPairs_; }
    // Whether the actor moves by itself: dynamic, not kinematic.
    bool moves() const { return moves_; }
    // The material of the actor's contacts: its first shape's.
    const MaterialDesc& contactMaterial() const { return *material_; }
    // Refreshes the body after a shape changed its size, flags or group.
    void shapesChanged();
    // Reads the contact material again after the scene's material table changed.
    void materialChanged();

private:
    void buildCollisionShape();
    void readShapeFlags();
    float computeMass() const;
    void applyCollisionFlags();
    // A moving body whose travel in one step is longer than its thinnest extent is swept
    // from where it was to where it goes, so it stops at what it meets instead of passing
    // through; slower bodies and every other actor are not.
    void applyContinuousCollision();
    // Half the thinnest size of the actor's one convex shape; 0 for other actors.
    float thinnestExtent() const;
    void addImpulse(Vec3 impulse, Vec3 relPos, ForceMode mode);

    BulletScene& scene_;
    ActorDesc desc_;
    std::vector<std::unique_ptr<BulletShape>> shapes_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    float mass_ = 0.0f;
    const MaterialDesc* material_ = nullptr; // the scene's, found again when its table changes
    bool hasTrigger_ = false;
    bool takesPairs_ = true;
    bool moves_ = false;
};

} // namespace qm::phys::bullet
