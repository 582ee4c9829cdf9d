#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/Scene.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
struct btBroadphasePair;

namespace qm::phys::bullet {

class BulletActor;
class BulletController;
class BulletJoint;
class BulletSdk;
class BulletShape;

// A scene over one discrete dynamics world. Results and reports come with fetchResults.
class BulletScene final : public Scene {
public:
    BulletScene(BulletSdk& sdk, const SceneDesc& desc);
    ~BulletScene() override;

    Sdk& sdk() override;
    std::uint32_t userData() const override { return desc_.userData; }
    void setUserData(std::uint32_t userData) override { desc_.userData = userData; }
    const SceneDesc& desc() const override { return desc_; }
    Vec3 gravity() const override { return desc_.gravity; }
    void setGravity(Vec3 gravity) override;
    void setTiming(float maxTimestep, std::uint32_t maxIter, TimeStepMethod method) override;

    void setGroupCollisionFlag(std::uint16_t a, std::uint16_t b, bool collide) override;
    bool groupCollisionFlag(std::uint16_t a, std::uint16_t b) const override
    {
        return a < kGroupCount && b < kGroupCount && ((groupCollision_[a] >> b) & 1u);
    }
    void setActorGroupPairFlags(std::uint16_t a, std::uint16_t b, std::uint32_t flags) override;
    std::uint32_t actorGroupPairFlags(std::uint16_t a, std::uint16_t b) const override
    {
        return a < kGroupCount && b < kGroupCount ? pairFlags_[a][b] : 0;
    }
    void setFilterBool(bool value) override
    {
        filterBool_ = value;
        filterChanged();
    }
    bool filterBool() const override { return filterBool_; }
    void setFilterOps(FilterOp op0, FilterOp op1, FilterOp op2) override;
    void filterOps(FilterOp out[3]) const override;
    void setFilterConstant0(const GroupsMask& mask) override
    {
        constants_[0] = mask;
        filterChanged();
    }
    void setFilterConstant1(const GroupsMask& mask) override
    {
        constants_[1] = mask;
        filterChanged();
    }
    GroupsMask filterConstant0() const override { return constants_[0]; }
    GroupsMask filterConstant1() const override { return constants_[1]; }

    void setTriggerReport(TriggerReport* report) override { desc_.triggerReport = report; }
    void setContactReport(ContactReport* report) override { desc_.contactReport = report; }

    Actor* createActor(const ActorDesc& desc) override;
    void releaseActor(Actor& actor) override;
    std::vector<Actor*> actors() override;
    void placeActor(Actor& actor, std::size_t index) override;
    Joint* createJoint(const JointDesc& desc) override;
    void releaseJoint(Joint& joint) override;
    std::vector<Joint*> joints() override;

    std::uint16_t createMaterial(const MaterialDesc& desc) override;
    bool setMaterial(std::uint16_t index, const MaterialDesc& desc) override;
    bool hasMaterial(std::uint16_t index) const override { return materials_.count(index) != 0; }
    bool material(std::uint16_t index, MaterialDesc& out) const override;
    bool releaseMaterial(std::uint16_t index) override;
    std::uint16_t highestMaterialIndex() const override { return materials_.rbegin()->first; }

    Controller* createController(const ControllerDesc& desc) override;
    void releaseController(Controller& controller) override;

    void simulate(float elapsed) override;
    void flushStream() override {}
    bool fetchResults(bool block, std::uint32_t* errorState) override;
    bool isSimulating() const override { return simulating_; }
    void settleTriggers() override;

    Shape* raycastClosestShape(const Ray& ray, ShapesType types, RaycastHit& hit, std::uint32_t groups,
                               float maxDistance) override;
    bool overlapOrientedBox(const OrientedBox& box, ShapesType types, std::uint32_t groups) override;

    // For the other backend classes.
    btDiscreteDynamicsWorld& world() { return *world_; }
    // A released or unknown material index stands for the default material.
    const MaterialDesc& materialOrDefault(std::uint16_t index) const;
    void refreshBody(BulletActor& actor);
    // Whether two shapes collide by their groups and the group-mask filter.
    bool shapesCollide(const BulletShape& a, const BulletShape& b) const;
    // Something the pair filter reads changed: the pairs the broadphase holds are filtered
    // again from the next step until none is refused.
    void filterChanged();
    // Whether the filter, read again since it changed, refuses a pair the broadphase holds.
    bool refusesPair(btBroadphasePair& pair);
    // Whether a query over `types` and `groups` may see the shape.
    static bool queryAccepts(const BulletShape& shape, ShapesType types, std::uint32_t groups);
    // Refuses a change while simulating (reported as an invalid operation).
    bool refuseWhileSimulating(const char* what);
    void reportError(std::int32_t code, const char* message);

private:
    using ShapePair = std::pair<BulletShape*, BulletShape*>;
    using ActorPair = std::pair<BulletActor*, BulletActor*>;

    void step(float dt);
    // Before a step: where the bodies that may be swept are (BulletActor::applyContinuousCollision).
    void noteSweptBodies();
    // After it: a body whose centre passed through a surface goes back in front of it.
    void stopSweptBodies();
    std::uint32_t stepsToTake();
    void reportTriggers();
    void reportContacts();
    void collectTriggerPairs(BulletActor& trigger, std::set<ShapePair>& out);
    // The actors' contact materials follow the material table.
    void materialsChanged();
    void forgetActor(const BulletActor& actor);

    BulletSdk& sdk_;
    SceneDesc desc_;
    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::uint32_t groupCollision_[kGroupCount];
    std::uint32_t pairFlags_[kGroupCount][kGroupCount] = {};
    bool filterBool_ = false; // with zero masks every pair passes
    FilterOp ops_[3] = {FilterOp::Or, FilterOp::Or, FilterOp::And};
    GroupsMask constants_[2];
    bool filterWalked_ = false; // this step's pairs went through the filter
    bool refused_ = false; // and it refused one
    std::map<std::uint16_t, MaterialDesc> materials_;
    std::vector<std::unique_ptr<BulletActor>> actors_;
    std::vector<std::unique_ptr<BulletJoint>> joints_;
    std::vector<std::unique_ptr<BulletController>> controllers_;
    double accumulator_ = 0.0;
    bool simulating_ = false;
    std::set<ShapePair> triggerPairs_;
    std::set<ActorPair> touching_;
    struct Swept {
        BulletActor* actor;
        Vec3 from;
        bool everyStep; // a capsule can sink slowly while it rolls: its path is tested however short
    };
    std::vector<Swept> swept_; // this step's, kept for its storage
};

} // namespace qm::phys::bullet
