#pragma once

#include "core/smooth/VectorSmoother.h"
#include "objects/GameObject.h"
#include "physics/KzPhysicsModelData.h"
#include "physics/PhysicsElement.h"
#include "resources/manager/ResourceUser.h"

#include <vector>

namespace qm {

class KzGridData;
class PhysicsScene;
class PhysicsSystem;

namespace phys {
class Joint;
}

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
    // Adds to the pending move of the controller or master element.
    void move(const Vector3& displacement);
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
    bool checkRules();
    void setCountFlags();
    bool elementBasePose(size_t index, const KzPhysicsRigit& rigit, PhysicsElement& element, Pose& pose);
    bool buildElement(size_t index, const KzPhysicsRigit& rigit, PhysicsElement& element, const Pose& pose);
    void releaseSdkObjects();
    uint32_t userWord(size_t index) const;
    PhysicsSystem* systemOf() const;

    uint32_t flags_ = 0;
    VectorSmoother smoother_;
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
