/*
 * Calls the physics system's trigger and controller reports directly with hand-made shape pairs
 * and hits, and checks what reaches the game objects, the bodies and the log. No simulation runs,
 * so the distances between the actors do not matter and each effect comes from the call just made.
 * Actors are built straight from a rigit and carry the id of a game object, which leads a report
 * from a shape back to that object. The objects therefore have to stay alive while the reports are
 * called.
 */
#include "PhysicsTestFixture.h"

#include "physics/PhysicsModel.h"
#include "physics/PhysicsReportsController.h"
#include "physics/PhysicsReportsTrigger.h"
#include "physics/PhysicsTriggerEvents.h"
#include "physics/RigitBuilder.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Scene.h"

namespace qm::test {
namespace {

// A physics trigger that reports to itself, noting the calls.
class RecordingTrigger : public PoseObject, public PhysicsTriggerSource, public PhysicsTriggerEvents {
public:
    RecordingTrigger() : PoseObject("gate") {}
    GameObjectKind kind() const override { return GO_PHYSICS_TRIGGER; }
    PhysicsTriggerEvents* triggerEvents() override { return this; }
    GameObject* triggerObject() override { return this; }
    void onObjectEnter(GameObject& model, GameObject&) override { calls.push_back(std::string("enter ") + model.name()); }
    void onObjectLeave(GameObject& model, GameObject&) override { calls.push_back(std::string("leave ") + model.name()); }

    std::vector<std::string> calls;
};

class PhysicsReports_ : public PhysicsTestFixture {
protected:
    // The rigit has no flags and gets the given mass, so the body is dynamic and can take an
    // impulse. Its place comes from the rigit's offset alone, since the parent pose is the
    // identity.
    phys::Actor* actorFor(const GameObject& object, Vector3 at, float mass = 1.0f)
    {
        auto rigit = boxRigit("part", {0.5f, 0.5f, 0.5f}, 0, 4, mass);
        rigit->rigitToParent.translation = at;
        return createRigitActor(*rigit, uint32_t(object.id()), *scene, Pose{}, {1, 1, 1}, {"test", "test"});
    }
};

TEST_F(PhysicsReports_, TriggerEnterAndLeaveInOneReport)
{
    ASSERT_TRUE(build(modelFiles("hero", KzPhysicsModelData{})));
    RecordingTrigger trigger;
    PoseObject owner("hero");
    PhysicsModel body(system->models().findOrCreate("hero"), scene.get(), &owner);
    // Uses the same model data as the model above and differs in having no owner, which is the
    // case the report has to skip.
    PhysicsModel unowned(system->models().findOrCreate("hero"), scene.get());
    phys::Actor* zone = actorFor(trigger, {0, 0, 0});
    phys::Actor* walker = actorFor(body, {5, 0, 0});
    phys::Actor* ghost = actorFor(unowned, {9, 0, 0});
    ASSERT_TRUE(zone && walker && ghost);
    // The value 3 holds both enter and leave. The enter call must come first, so that a listener
    // never sees a leave without its enter.
    system->triggerReport().onTrigger(zone->shape(0), walker->shape(0), 3);
    EXPECT_EQ(trigger.calls, (std::vector<std::string>{"enter hero", "leave hero"}));
    system->triggerReport().onTrigger(zone->shape(0), ghost->shape(0), 1); // no owner: ignored
    system->triggerReport().onTrigger(walker->shape(0), zone->shape(0), 1); // not a trigger: ignored
    EXPECT_EQ(trigger.calls.size(), 2u);
}

TEST_F(PhysicsReports_, ControllerPushesLightBodiesAlongItsMove)
{
    const struct {
        float mass;
        float impulse;
    } cases[] = {{2.0f, 1.0f}, {20.0f, 5.0f}};
    for (const auto& c : cases) {
        PoseObject crate("crate");
        phys::Actor* box = actorFor(crate, {0, 0, 0}, c.mass);
        ASSERT_NE(box, nullptr);
        phys::ControllerShapeHit hit;
        hit.shape = &box->shape(0);
        hit.dir = {1, 0, 0};
        hit.length = 0.3f;
        hit.worldNormal = {-1, 0, 0};
        EXPECT_EQ(system->controllerReport().onShapeHit(hit), 0);
        // Speed times mass gives back the impulse: 0.5 * 2 = 1 and 0.25 * 20 = 5. Ten times the
        // mass gets just five times the impulse, so the heavier box ends up slower.
        EXPECT_NEAR(box->linearVelocity().x * c.mass, c.impulse, 1e-4f) << c.mass;
        EXPECT_TRUE(logged("PTR ON INVALID PHYSICS CONTROLLER PTR") == false);
    }
}

// The hit is filled in without a controller. The sideways hits of the test above lack one too and
// log nothing; here the direction is straight up, and the report asks for the controller's model
// and logs that it is missing.
TEST_F(PhysicsReports_, UpwardHitWithoutControllerModelIsReported)
{
    PoseObject wall("wall");
    auto rigit = boxRigit("wall", {1, 1, 1}, KzPhysicsRigit::STATIC);
    phys::Actor* actor = createRigitActor(*rigit, 0, *scene, Pose{}, {1, 1, 1}, {"test", "test"});
    ASSERT_NE(actor, nullptr);
    phys::ControllerShapeHit hit;
    hit.shape = &actor->shape(0);
    hit.dir = {0, 1, 0};
    hit.length = 0.1f;
    system->controllerReport().onShapeHit(hit);
    EXPECT_TRUE(logged("PTR ON INVALID PHYSICS CONTROLLER PTR"));
}

} // namespace
} // namespace qm::test
