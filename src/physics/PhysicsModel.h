#pragma once

#include "core/smooth/VectorSmoother.h"
#include "objects/GameObject.h"
#include "physics/KzPhysicsModelData.h"
#include "physics/PhysicsElement.h"
#include "resources/manager/ResourceUser.h"

#include <functional>
#include <vector>

namespace qm {

class KzGridData;
class PhysicsOwner;
class PhysicsScene;
struct FrameTimeStep;
class PhysicsSystem;

namespace phys {
class Actor;
class Joint;
} // namespace phys

// The physical presence of a scene model or of the scene itself: one element per rigit of
// its data, each an actor or a character controller, and the joints between them.
class PhysicsModel : public GameObject, public ResourceUser {
public:
    enum Flag : uint32_t {
        INITIALISING = 0x1,
        HAS_CONTROLLER = 0x8,
        HAS_MASTER = 0x10,
        HAS_SLAVES = 0x20,
        HAS_BONE_DYNAMIC = 0x40,
        HAS_BONE_KINEMATIC = 0x80,
        NO_HIT_REACTION = 0x100,
        PUSHED = 0x200,
        INITIALISED = 0x400,
        GRAVITY_SUSPENDED = 0x800,
    };

    // owner: the scene model, null for the scene's own geometry.
    PhysicsModel(PhysicsModelDataRecord& record, PhysicsScene* scene, GameObject* owner = nullptr);
    // A model for a saved state: no scene and no owner until the state is read. Null when
    // the record's file is missing.
    static PhysicsModel* createForRestore(PhysicsModelDataRecord& record, PhysicsSystem* system);
    ~PhysicsModel() override;

    GameObjectKind kind() const override { return GO_PHYSICS_MODEL; }
    const char* displayName() const override;
    int32_t parentSceneId() const override;
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override { releaseModel(); }
    const char* resourceUserName() const override { return displayName(); }

    // Loads and allocates the data when needed.
    bool allocateData();
    bool initialise(const Vector3& scale);
    bool releaseModel();
    // Shows or hides one element (by rigit id) or all of them.
    bool Visible(bool show, const char* elementName = nullptr);
    bool createElement(size_t index);
    bool releaseElement(size_t index);
    bool createJoint(size_t index);
    bool releaseJoint(size_t index);
    // Adds to the pending move of the controller element; false (with a message) for a
    // model without controller.
    bool move(const Vector3& displacement);

    // Motion: the model and its owner moving each other.
    bool setElementPose(size_t index, const Pose& pose);
    bool getElementPose(size_t index, Pose& out);
    phys::Actor* controllerActor(size_t index);
    bool setWorldPose(const Pose& matrix, const FrameTimeStep& step);
    bool poseOwnerFromController(Pose& owner, const FrameTimeStep& step);
    bool getMasterPose(Pose& out);
    void followBones(bool includeSlaves);
    bool setScale(const Vector3& scale);
    bool updateController(const FrameTimeStep& step);
    bool isOnGround(bool probe);
    bool applyImpulse(const Vector3& torque);
    bool applyImpulseAtPoint(const Vector3& point, const Vector3& force);
    // The master rigit's height for a controller model, else 0.
    float controllerHeight();
    // Marks every element to take the owner's pose at the next bone follow.
    void refreshPoses();
    // The owner was placed at a pose: every element takes it, and a controller stands
    // there without falling until it is moved.
    void ownerPlaced()
    {
        refreshPoses();
        flags_ |= GRAVITY_SUSPENDED;
    }

    // Snapshot restore: an SDK object made from a save, handed back by its user word.
    bool relinkActor(phys::Actor& actor, uint32_t word, const FrameTimeStep& step);
    bool relinkJoint(phys::Joint& joint, uint32_t word);
    // The SDK went away: every pointer into it is dropped.
    void forgetSdk();
    // Marks the walk-grid cells under the elements flagged to mark it (PhysicsScene's
    // markPathGrid); `half` is half the edge of the box tested on each cell.
    void markPathGrid(std::vector<uint32_t>& blocked, const KzGridData& grid, float tolerance, float half,
                      std::vector<uint32_t>* visited) const;

    uint32_t flags() const { return flags_; }
    bool has(uint32_t flag) const { return (flags_ & flag) != 0; }
    bool isPushed() const { return has(PUSHED); }
    bool noHitReaction() const { return has(NO_HIT_REACTION); }
    GameObject* ownerObject() const;
    // The owner as the physics model's owner interface; null without one.
    PhysicsOwner* owner() const;
    const VectorSmoother& smoother() const { return smoother_; }
    void setOwnerId(int32_t ownerId) { ownerId_ = ownerId; }
    PhysicsScene* physicsScene() const;
    void setPhysicsScene(PhysicsScene* scene);
    KzPhysicsModelData* data() const { return record_.entry().data(); }
    PhysicsModelDataRecord& record() { return record_; }
    const std::vector<PhysicsElement>& elements() const { return elements_; }
    const std::vector<phys::Joint*>& joints() const { return joints_; }
    int32_t masterIndex() const { return masterIndex_; }
    const Vector3& scale() const { return scale_; }

private:
    bool headerInMemory();
    bool simulating() const;
    bool controllerStep(PhysicsElement& element, float dt);
    bool applyToActors(const char* what, const std::function<void(phys::Actor&)>& apply);
    // The controller's centre above the owner's placement: radius + height / 2 + skin.
    float controllerLift(const KzPhysicsRigit& rigit) const;
    bool relinkController(phys::Actor& actor, const FrameTimeStep& step);
    void applyOwnerRules();
    bool checkRules();
    void setCountFlags();
    bool elementBasePose(size_t index, const KzPhysicsRigit& rigit, PhysicsElement& element, Pose& pose);
    bool buildElement(size_t index, const KzPhysicsRigit& rigit, PhysicsElement& element, const Pose& pose);
    void releaseSdkObjects();
    uint32_t userWord(size_t index) const;
    PhysicsSystem* systemOf() const;

    uint32_t flags_ = 0;
    VectorSmoother smoother_;
    // The smoother came with the saved state: the controller's relink keeps it.
    bool smootherRead_ = false;
    // An element without its actor (one a restore left out) was reported: once per model,
    // since the owner asks for the pose at every sub-step.
    bool missingActorReported_ = false;
    Vector3 scale_{1, 1, 1};
    uint32_t scene_ = 0;
    int32_t ownerId_ = 0;
    int32_t masterIndex_ = -1;
    std::vector<PhysicsElement> elements_;
    std::vector<phys::Joint*> joints_;
    PhysicsModelDataRecord& record_;
    PhysicsSystem* system_ = nullptr;
};

} // namespace qm
