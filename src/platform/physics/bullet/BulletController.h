#pragma once

#include "platform/physics/Controller.h"

namespace qm::phys::bullet {

class BulletActor;
class BulletScene;
struct SweepHit;

// A character controller over a kinematic actor. Moves sweep its shape through the world in
// three passes: up by the step offset (and any upward part), sideways with sliding, then down.
// The up axis is y whatever the descriptor says.
class BulletController final : public Controller {
public:
    BulletController(BulletScene& scene, const ControllerDesc& desc);

    ControllerDesc::Kind kind() const override { return desc_.kind; }
    std::uint32_t move(Vec3 displacement, std::uint32_t activeGroups, float minDistance, float sharpness,
                       const GroupsMask* groupsMask) override;
    void setPosition(const double position[3]) override;
    void position(double out[3]) const override;
    void filteredPosition(double out[3]) const override;
    Actor& actor() override;
    // False when the scene refused the controller's actor: such a controller is not kept.
    bool hasActor() const { return actor_ != nullptr; }
    float stepOffset() const override { return desc_.stepOffset; }
    void setStepOffset(float offset) override { desc_.stepOffset = offset; }
    float radius() const override { return desc_.radius; }
    float height() const override { return desc_.height; }
    Vec3 extents() const override { return desc_.extents; }
    void setRadius(float radius) override;
    void setHeight(float height) override;
    void setExtents(Vec3 extents) override;
    void reportSceneChanged() override {}
    std::uint32_t userData() const override { return desc_.userData; }
    void setUserData(std::uint32_t userData) override { desc_.userData = userData; }

private:
    // Moves `pos` along `delta` until the first shape; true on a hit, described in `hit`.
    bool sweep(Vec3& pos, Vec3 delta, SweepHit& hit);
    std::uint32_t slide(Vec3& pos, Vec3 side, float minDistance);
    void report(const SweepHit& hit, Vec3 delta);
    void place(Vec3 pos, float sharpness);

    BulletScene& scene_;
    ControllerDesc desc_;
    BulletActor* actor_ = nullptr;
    double position_[3];
    double filtered_[3];
    std::uint32_t activeGroups_ = kAllGroups;
};

} // namespace qm::phys::bullet
