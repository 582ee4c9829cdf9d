// A scene model's "teleport" takes its physics model along: a physics-driven model's body
// and a character's controller stand at the waypoint afterwards.
#include "PhysicsTestFixture.h"

#include "core/stream/MemoryStream.h"
#include "model/KzModelDefault.h"
#include "model/Model.h"
#include "model/ModelDataManager.h"
#include "model/ModelHeader.h"
#include "model/ModelHost.h"
#include "model/ObjectScript.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsPose.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Controller.h"

namespace qm::test {
namespace {

// A scene of one physics scene and one point waypoint "spot".
class TeleportHost final : public ModelHost {
public:
    explicit TeleportHost(std::unique_ptr<PhysicsScene>& scene) : scene_(scene) {}
    bool hasModelNamed(const Model&, const char*) const override { return false; }
    GameObject* findObject(const Model&, const char*) const override { return nullptr; }
    int32_t lightSetMode(const Model&) const override { return 1; }
    const LightSet* namedLightSet(const char*) override { return nullptr; }
    const LightSet* dynamicLightSet(const Model&, const Intersection&) override { return nullptr; }
    const char* lightSetName(const LightSet&) const override { return ""; }
    bool collectLights(const Model&, std::vector<uint32_t>&, const Intersection&, const LightSet*) override
    {
        return false;
    }
    uint32_t addLight(const Model&, const char*, const char*) override { return 0; }
    void deleteLight(const Model&, uint32_t) override {}
    void deleteParticle(const Model&, uint32_t) override {}
    RenderList* renderList() override { return nullptr; }
    MeshDevice meshDevice() override { return {}; }
    ModelCamera* camera(const Model&) override { return nullptr; }
    int32_t cameraMode() const override { return 0; }
    bool cursor(float&, float&) const override { return false; }
    bool raycastClosest(const Model&, const Vector3&, const Vector3&, float, float&) override { return false; }
    bool receptorDisplay(const Model&) const override { return false; }
    bool gridDisplay(const Model&) const override { return false; }
    bool findPointWaypoint(const Model&, const char* name, Pose& out) const override
    {
        if (std::string(name) != "spot")
            return false;
        out = Pose{};
        out.translation = {5.0f, 1.0f, -2.0f};
        return true;
    }
    // Reads the pointer through the reference at each call, so the host hands out the scene that
    // exists at that moment, not the state of the pointer when the host was constructed.
    PhysicsScene* physicsScene(const Model&) override { return scene_.get(); }

private:
    std::unique_ptr<PhysicsScene>& scene_; // made by the fixture's set-up
};

class ModelTeleport : public PhysicsTestFixture {
protected:
    // A scene model of that name over physics data of the same name, standing at the origin.
    Model* place(const char* name, KzPhysicsModelData& physics)
    {
        // The physics data has to be built before the model is created below, because create() is
        // where the model is expected to find it under its own name.
        if (!build(modelFiles(name, physics)))
            return nullptr;
        // The model header comes from memory: a default shape is written to a stream, which is
        // then rewound, since writing leaves the position at the end and loadHeader would find
        // nothing to read there.
        KzModelDefault shape;
        MemoryStream header;
        writeModelHeader(header, shape);
        header.setPosition(0);
        ModelDataManager::Record& record = models.findOrCreate(name);
        record.entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
        record.entry().loadHeader(&header);
        // createModel may give null, so create() is called on a real model only, and the caller
        // gets null for any failure, which the tests assert on.
        model.reset(Model::createModel(host, 1, record, name));
        if (model)
            model->create(Pose{}, 0);
        return model.get();
    }
    // Takes things down in order of dependence: the model first, then the records it was created
    // over, then the base fixture with the physics scene the host hands out. The model is null
    // here if place() failed early.
    void TearDown() override
    {
        if (model)
            model->release();
        model.reset();
        models.releaseAll();
        PhysicsTestFixture::TearDown();
    }

    // The declaration order matters: members are destroyed in reverse, so a model that is still
    // held goes before the host and the records it was created with.
    ModelDataManager models{context};
    TeleportHost host{scene};
    std::unique_ptr<Model> model;
};

TEST_F(ModelTeleport, ThePhysicsDrivenBodyMovesToTheWaypoint)
{
    KzPhysicsModelData data;
    // MODEL_LINK makes this rigit the model's master, the body that drives it, which HAS_MASTER
    // confirms below.
    data.rigits.push_back(boxRigit("crate", {0.5f, 0.5f, 0.5f}, KzPhysicsRigit::MODEL_LINK));
    Model* crate = place("crate", data);
    ASSERT_NE(crate, nullptr);
    PhysicsModel* physics = crate->physicsModel();
    ASSERT_NE(physics, nullptr);
    ASSERT_TRUE(physics->has(PhysicsModel::HAS_MASTER));

    EXPECT_TRUE(ObjectScript::teleport(*crate, "spot", 2.0f));
    // No simulation step runs between the teleport and this read, so the teleport itself has to
    // move the body. The waypoint is at x = 5 and the distance argument is 2, which gives 7, while
    // y and z stay those of the waypoint.
    const Vector3 at = fromPhys(physics->elements()[0].actor->globalPose().pos);
    EXPECT_NEAR(at.x, 7.0f, 1e-4f); // 2 along the waypoint's X axis
    EXPECT_NEAR(at.y, 1.0f, 1e-4f);
    EXPECT_NEAR(at.z, -2.0f, 1e-4f);
    EXPECT_TRUE(physics->has(PhysicsModel::GRAVITY_SUSPENDED));

    // An unknown waypoint makes the call return false and log both the waypoint's and the object's
    // name.
    EXPECT_FALSE(ObjectScript::teleport(*crate, "nowhere", 0.0f));
    EXPECT_TRUE(logged("Required waypoint with name [nowhere] to execute TELEPORT for object [crate]"));
}

TEST_F(ModelTeleport, TheCharacterControllerStandsAtTheWaypoint)
{
    KzPhysicsModelData data;
    data.rigits.push_back(capsuleRigit("body", 1.2f, 0.3f));
    Model* hero = place("hero", data);
    ASSERT_NE(hero, nullptr);
    PhysicsModel* physics = hero->physicsModel();
    ASSERT_NE(physics, nullptr);
    // Checked before the controller pointer of element 0 is used below.
    ASSERT_TRUE(physics->has(PhysicsModel::HAS_CONTROLLER));

    EXPECT_TRUE(ObjectScript::teleport(*hero, "spot", 0.0f));
    double p[3];
    // The controller reports its centre, while the waypoint gives the height of the feet. Half the
    // height plus the radius is 1.2 / 2 + 0.3 = 0.9, and the expected centre lies another 0.05
    // above that.
    physics->elements()[0].controller->position(p);
    EXPECT_NEAR(p[0], 5.0, 1e-4);
    EXPECT_NEAR(p[1], 1.0 + 0.95, 1e-4); // the capsule's centre above the feet
    EXPECT_NEAR(p[2], -2.0, 1e-4);
    // The scene model's own pose has to follow as well, not just the controller.
    EXPECT_NEAR(hero->pose().translation.x, 5.0f, 1e-4f);
}

} // namespace
} // namespace qm::test
