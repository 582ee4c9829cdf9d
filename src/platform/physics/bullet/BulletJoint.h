#pragma once

#include <memory>

#include "platform/physics/Joint.h"

class btTypedConstraint;

namespace qm::phys::bullet {

class BulletActor;
class BulletScene;

// A joint as one constraint of the world.
class BulletJoint final : public Joint {
public:
    // Null for an unknown kind.
    static std::unique_ptr<BulletJoint> create(BulletScene& scene, const JointDesc& desc);
    BulletJoint(BulletScene& scene, const JointDesc& desc, std::unique_ptr<btTypedConstraint> constraint);
    ~BulletJoint() override;

    Scene& scene() override;
    JointType type() const override { return desc_.type; }
    const JointDesc& desc() const override { return desc_; }
    std::uint32_t userData() const override { return desc_.userData; }
    void setUserData(std::uint32_t userData) override { desc_.userData = userData; }
    bool isBroken() const override;

    void removeFromWorld();
    // The actor is going away: the joint breaks and forgets it.
    void detachActor(const BulletActor& actor);

private:
    BulletScene& scene_;
    JointDesc desc_;
    std::unique_ptr<btTypedConstraint> constraint_;
    bool inWorld_ = false;
    bool detached_ = false;
};

} // namespace qm::phys::bullet
