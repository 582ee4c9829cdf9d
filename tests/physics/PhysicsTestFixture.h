#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/time/TimeManager.h"
#include "objects/GameObject.h"
#include "objects/ObjectRepository.h"
#include "physics/KzPhysicsModelData.h"
#include "physics/KzPhysicsRigitTypes.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsTriggerEvents.h"
#include "physics/PhysicsSystem.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "resources/manager/ResourceContext.h"
#include "support/RecordingSession.h"
#include "support/TempFolder.h"

namespace qm::test {

// A game scene standing at a pose; physics needs no more of it.
class PoseObject : public GameObject {
public:
    explicit PoseObject(std::string_view name, Pose pose = {}) : GameObject(name), pose_(pose) {}
    GameObjectKind kind() const override { return GO_SCENE; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool worldMatrix(Pose& out) override
    {
        // Succeeds each time with the pose given at construction, which nothing here changes
        // later.
        out = pose_;
        return true;
    }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}

private:
    Pose pose_;
};

// A scene model as physics sees it: a pose, named bones and the owner interface.
class OwnerObject : public PoseObject, public PhysicsOwner {
public:
    explicit OwnerObject(std::string_view name, Pose pose = {}) : PoseObject(name, pose) {}
    GameObjectKind kind() const override { return GO_MODEL; }
    bool worldMatrix(Pose& out) override
    {
        // Answers from the public `pose`, so a test moves the owner by assigning to that member.
        out = pose;
        return true;
    }
    int32_t boneIndex(const char* bone) override
    {
        // The first bone of that name wins; an unknown name gives -1, which `boneWorldMatrix`
        // refuses.
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i].name == bone)
                return int32_t(i);
        return -1;
    }
    bool boneWorldMatrix(int32_t bone, Pose& out) override
    {
        // The sign is tested first, because a negative index would turn into a huge number in the
        // cast. On refusal `out` is left as it was.
        if (bone < 0 || size_t(bone) >= bones.size())
            return false;
        out = bones[size_t(bone)].world;
        return true;
    }
    int32_t physicsControllerType() const override { return controllerType; }
    bool givePhysicsController(uint32_t type) override
    {
        // Accepts any type and keeps the latest, which `physicsControllerType` then reports.
        controllerType = int32_t(type);
        return true;
    }
    // Changes just the bits under the mask. With bits 1100, mask 0110 and value 0010, the kept
    // part is 1000 and the new part 0010, which gives 1010.
    void setPhysicsBits(uint32_t mask, uint32_t value) override { bits = (bits & ~mask) | (value & mask); }
    bool physicsPoseChanged(int32_t bone) override
    {
        // A negative bone asks about the object as a whole. An index past the end counts as
        // unchanged.
        return bone < 0 ? moved : size_t(bone) < bones.size() && bones[size_t(bone)].changed;
    }

    // `world` is given out as it stands, and `changed` stays set until the test clears it.
    struct Bone {
        std::string name;
        Pose world;
        bool changed = false;
    };
    Pose pose;
    std::vector<Bone> bones;
    int32_t controllerType = 0;
    uint32_t bits = 0;
    bool moved = false;
};

// A game trigger box that counts the models entering and leaving it.
class TriggerObject : public PoseObject, public PhysicsTriggerEvents, public PhysicsTriggerVolume {
public:
    TriggerObject(std::string_view name, Pose pose, Vector3 size) : PoseObject(name, pose), at(pose), size(size) {}
    GameObjectKind kind() const override { return GO_TRIGGER; }
    // Keeps the model's name in order of arrival, repeats included, so a report made twice shows
    // up when the list is compared.
    void onObjectEnter(GameObject& model, GameObject&) override { entered.push_back(model.name()); }
    void onObjectLeave(GameObject& model, GameObject&) override { left.push_back(model.name()); }
    Pose triggerWorldMatrix() const override { return at; }
    Vector3 triggerSize() const override { return size; }

    // A copy of the pose for the trigger's own use; changing it does not move what `worldMatrix`
    // returns.
    Pose at;
    Vector3 size;
    std::vector<std::string> entered, left;
};

// A run-time root with one package of physics files, a physics system over it and a game
// scene with its physics scene (SDK scene made).
class PhysicsTestFixture : public ::testing::Test {
protected:
    // A derived fixture that overrides this calls it first, and calls `TearDown` last, after
    // dropping its own objects.
    void SetUp() override;
    void TearDown() override;

    // Writes the package and builds the database over it.
    bool build(const std::vector<PackageWriter::File>& files);

public:
    static PackageWriter::File file(const std::string& extension, const std::string& name,
                                    const std::vector<uint8_t>& bytes);
    // The ".fh4" and ".fkz" files of model data.
    static std::vector<PackageWriter::File> modelFiles(const std::string& name, const KzPhysicsModelData& data);

protected:
    // Wants the whole text of one record to match, leading spaces included.
    bool logged(const std::string& text) const;
    // For messages with parts that vary, such as ids, or to show that no record mentions
    // something.
    bool loggedContaining(const std::string& part) const;
    // Simulates and fetches n sub-steps of `seconds` each.
    void run(int n, double seconds = 0.0125);

    // The order of the members matters: the database is built on `paths`, and the context on the
    // database, the clocks and the session, so each has to stand before its user. Destruction runs
    // backwards and takes the users first.
    Log log;
    ObjectRepository objects;
    TempFolder folder;
    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    RecordingSession session;
    ResourceContext context{db, clocks, session};
    // Held by pointer, as these three are made in `SetUp` and given up in a fixed order in
    // `TearDown`.
    std::unique_ptr<PhysicsSystem> system;
    std::unique_ptr<PoseObject> gameScene;
    std::unique_ptr<PhysicsScene> scene;
};

// Rigit and data makers.
std::unique_ptr<KzPhysicsRigit_BOX> boxRigit(const std::string& id, Vector3 size, uint32_t flags = 0,
                                             int32_t group = 4, float mass = 1.0f);
// The default flags make it a walking controller, not a loose body.
std::unique_ptr<KzPhysicsRigit_CAPSULE> capsuleRigit(const std::string& id, float height, float radius,
                                                     uint32_t flags = KzPhysicsRigit::CONTROLLER, int32_t group = 2);
std::unique_ptr<KzPhysicsRigit_MESH> floorRigit(const std::string& id, float half, std::vector<std::string> materials);
std::vector<uint8_t> bytesOf(MemoryStream& stream);

} // namespace qm::test
