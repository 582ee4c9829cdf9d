// Physics triggers: naming, activation, sizes, reports and restored shape flags.
#include "PhysicsTestFixture.h"

#include "physics/PhysicsModel.h"
#include "physics/PhysicsTrigger.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Shape.h"

namespace qm::test {
namespace {

// Keeps the game objects that physics triggers and models are created on. They have to outlive
// those, so this class empties the scene itself before it lets them go.
class PhysicsTrigger_ : public PhysicsTestFixture {
protected:
    void TearDown() override
    {
        // The base class has the same loops, but it runs after `sources` is cleared, which would
        // be too late. By then its loops find nothing left to delete.
        for (uint32_t id : std::vector<uint32_t>(scene->triggers()))
            scene->deletePhysicsTrigger(static_cast<PhysicsTrigger*>(objects.find(int32_t(id))));
        for (uint32_t id : std::vector<uint32_t>(scene->models()))
            scene->deletePhysicsModel(static_cast<PhysicsModel*>(objects.find(int32_t(id))));
        sources.clear();
        PhysicsTestFixture::TearDown();
    }
    TriggerObject& source(const char* name, Vector3 at, Vector3 size)
    {
        Pose pose;
        pose.translation = at;
        auto trigger = std::make_unique<TriggerObject>(name, pose, size);
        // The reference is taken before the pointer moves into the list. It stays good when the
        // list grows, because growth moves the pointers and not the objects.
        TriggerObject& made = *trigger;
        sources.push_back(std::move(trigger));
        return made;
    }

    std::vector<std::unique_ptr<GameObject>> sources;
};

TEST_F(PhysicsTrigger_, SecondTriggerOfANameIsRefusedAndTheFirstKept)
{
    TriggerObject& gate = source("gate", {0, 0, 0}, {1, 1, 1});
    PhysicsTrigger* first = scene->createPhysicsTrigger("gate", gate);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->actor(), nullptr); // made when activated
    EXPECT_EQ(scene->createPhysicsTrigger("gate", gate), nullptr);
    EXPECT_TRUE(logged("Physics trigger with name [gate] already exist"));
    ASSERT_EQ(scene->triggers().size(), 1u);
    // The refused second call must neither replace the first trigger nor add to the list.
    EXPECT_EQ(scene->findPhysicsTrigger("gate"), first);
    EXPECT_EQ(first->displayName(), std::string("gate"));
}

TEST_F(PhysicsTrigger_, ActivatingTwiceReplacesTheActor)
{
    // A trigger created in a pushed scene starts out pushed, which the end of this test relies on.
    ASSERT_TRUE(scene->push());
    PhysicsTrigger* trigger = scene->createPhysicsTrigger("gate", source("gate", {0, 1, 0}, {1, 1, 1}));
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isPushed());
    ASSERT_TRUE(trigger->create());
    ASSERT_TRUE(trigger->create());
    // One actor after two activations: the second released the actor of the first before making
    // its own.
    ASSERT_EQ(scene->nxScene()->actors().size(), 1u);
    phys::Actor& actor = *trigger->actor();
    EXPECT_EQ(actor.group(), 6);
    EXPECT_EQ(actor.userData(), uint32_t(trigger->id()));
    EXPECT_EQ(actor.shape(0).flags(), PhysicsTrigger::kShapeFlags);
    EXPECT_FALSE(actor.isDynamic());
    // The first activation's release also popped it.
    EXPECT_FALSE(trigger->isPushed());
}

TEST_F(PhysicsTrigger_, SizesAreCheckedBeforeTheActorIsMade)
{
    PhysicsTrigger* flat = scene->createPhysicsTrigger("flat", source("flat", {0, 0, 0}, {0, 0, 0}));
    // Sizes of zero are accepted; the negative one below is refused.
    EXPECT_TRUE(flat->create());
    PhysicsTrigger* bad = scene->createPhysicsTrigger("bad", source("bad", {0, 0, 0}, {-1, 2, 0.5f}));
    // One negative side is enough, though the other two are good.
    EXPECT_FALSE(bad->create());
    EXPECT_TRUE(logged("Invalid shape size for trigger bad (-1.00,2.00,0.50)"));
    EXPECT_EQ(bad->actor(), nullptr);
}

TEST_F(PhysicsTrigger_, ChangesAreRefusedWhileSimulating)
{
    PhysicsTrigger* trigger = scene->createPhysicsTrigger("gate", source("gate", {0, 0, 0}, {1, 1, 1}));
    ASSERT_TRUE(trigger->create());
    FrameTimeStep step;
    step.game.step = 0.0125;
    // Left without a fetch on purpose: the scene counts as simulating until `fetchResults`, just
    // as it does inside an event handler.
    scene->simulate(step);
    EXPECT_FALSE(trigger->create());
    EXPECT_FALSE(trigger->releaseTrigger());
    scene->fetchResults();
    EXPECT_TRUE(logged("PANIC: Try to create physics trigger(activate) from onEnter|Leave trigger event handler. use "
                       "delayed creation instead"));
    EXPECT_TRUE(logged("PANIC: Try to release physics trigger(deactivate) from onEnter|Leave event handler. use "
                       "delayed releasing instead"));
    // The refused calls left the actor of the first activation in place.
    EXPECT_NE(trigger->actor(), nullptr);
}

TEST_F(PhysicsTrigger_, FallingPropEntersAndLeaves)
{
    KzPhysicsModelData crate;
    crate.rigits.push_back(boxRigit("crate", {0.2f, 0.2f, 0.2f}, KzPhysicsRigit::MODEL_LINK));
    ASSERT_TRUE(build(modelFiles("crate", crate)));
    // `source` makes trigger objects only, so the prop goes into the list directly, and the cast
    // gets its real type back for setting the pose.
    auto& prop = static_cast<OwnerObject&>(*sources.emplace_back(std::make_unique<OwnerObject>("barrel")));
    prop.pose.translation = {0, 6, 0};
    ASSERT_NE(scene->createPhysicsModelFor("crate", prop, {1, 1, 1}), nullptr);
    TriggerObject& gate = source("gate", {0, 3, 0}, {1, 0.5f, 1});
    PhysicsTrigger* trigger = scene->createPhysicsTrigger("gate", gate);
    ASSERT_TRUE(trigger->create());
    // Two seconds. No ground was built, so the box falls from 6 right through the gate around
    // height 3; under earth gravity it is past it in about 0.9 seconds.
    run(120, 1.0 / 60.0);
    // Exactly one report each way, under the name of the owner and not of the model file.
    EXPECT_EQ(gate.entered, std::vector<std::string>{"barrel"});
    EXPECT_EQ(gate.left, std::vector<std::string>{"barrel"});
}

// A body released inside a trigger leaves it; a trigger released around a body tells nothing.
TEST_F(PhysicsTrigger_, ABodyReleasedInsideLeavesAndAReleasedTriggerForgets)
{
    KzPhysicsModelData crate;
    crate.rigits.push_back(boxRigit("crate", {0.2f, 0.2f, 0.2f}, KzPhysicsRigit::MODEL_LINK));
    ASSERT_TRUE(build(modelFiles("crate", crate)));
    auto& prop = static_cast<OwnerObject&>(*sources.emplace_back(std::make_unique<OwnerObject>("barrel")));
    prop.pose.translation = {0, 6, 0};
    PhysicsModel* model = scene->createPhysicsModelFor("crate", prop, {1, 1, 1});
    ASSERT_NE(model, nullptr);
    TriggerObject& gate = source("gate", {0, 6, 0}, {2, 2, 2});
    TriggerObject& well = source("well", {0, 6, 0}, {2, 2, 2});
    PhysicsTrigger* wellTrigger = scene->createPhysicsTrigger("well", well);
    ASSERT_TRUE(scene->createPhysicsTrigger("gate", gate)->create());
    ASSERT_TRUE(wellTrigger->create());
    // The box starts in the middle of both triggers, so two steps are enough for the entering
    // reports.
    run(2, 1.0 / 60.0);
    ASSERT_EQ(gate.entered, std::vector<std::string>{"barrel"});
    ASSERT_EQ(well.entered, std::vector<std::string>{"barrel"});
    // Released with the box still inside, so `well` has an entry that is never matched by a leave.
    ASSERT_TRUE(wellTrigger->releaseTrigger());
    ASSERT_TRUE(scene->deletePhysicsModel(model));
    // No step is run after the deletion, so this report has to come from the deletion itself.
    EXPECT_EQ(gate.left, std::vector<std::string>{"barrel"});
    EXPECT_TRUE(well.left.empty());
}

TEST_F(PhysicsTrigger_, RelinkedActorGetsItsTriggerFlagsBack)
{
    PhysicsTrigger* trigger = scene->createPhysicsTrigger("gate", source("gate", {0, 0, 0}, {1, 1, 1}));
    // An actor made straight in the SDK scene, with a default shape that lacks the trigger flags,
    // takes the place of one read from an image.
    phys::ActorDesc desc;
    desc.name = "gate";
    desc.shapes.emplace_back();
    phys::Actor* actor = scene->nxScene()->createActor(desc);
    ASSERT_NE(actor, nullptr);
    // A link that differs from the trigger's own id by one is refused, and the actor is not taken.
    EXPECT_FALSE(trigger->relinkActor(*actor, uint32_t(trigger->id()) + 1));
    // Matched in part, because the link number that follows depends on the ids given out in this
    // run.
    EXPECT_TRUE(loggedContaining(" Can't re-link physics trigger actor [gate] with link ["));
    EXPECT_TRUE(trigger->relinkActor(*actor, uint32_t(trigger->id())));
    EXPECT_TRUE(logged("Physics trigger [gate] shapes flags is invalid. Restore valid flags"));
    EXPECT_EQ(actor->shape(0).flags() & 3u, 3u);
    EXPECT_EQ(trigger->actor(), actor);
}

// A disabled trigger is popped on its own; the scene's pop leaves it be, its push takes
// every trigger again.
TEST_F(PhysicsTrigger_, SceneSkipsTheTriggerPoppedBeforeIt)
{
    ASSERT_TRUE(scene->push());
    PhysicsTrigger* open = scene->createPhysicsTrigger("open", source("open", {0, 0, 0}, {1, 1, 1}));
    PhysicsTrigger* shut = scene->createPhysicsTrigger("shut", source("shut", {4, 0, 0}, {1, 1, 1}));
    ASSERT_TRUE(open && shut);
    // Pops one trigger while its scene stays on the stack.
    ASSERT_TRUE(shut->pop());
    EXPECT_TRUE(scene->pop());
    EXPECT_FALSE(open->isPushed());
    // The scene's pop has to pass over `shut`; a second pop of it would leave one of these
    // complaints in the log.
    EXPECT_FALSE(loggedContaining("Push first"));
    EXPECT_FALSE(loggedContaining("Cannot pop physics trigger"));
    ASSERT_TRUE(scene->push());
    EXPECT_TRUE(open->isPushed());
    EXPECT_TRUE(shut->isPushed());
}

TEST_F(PhysicsTrigger_, DeletingAnUnlistedTriggerIsRefused)
{
    TriggerObject& gate = source("gate", {0, 0, 0}, {1, 1, 1});
    // A second physics scene on the same game scene. A name is refused only within one scene's
    // list, so "gate" is free here.
    PhysicsScene other(*gameScene, system.get());
    PhysicsTrigger* stray = other.createPhysicsTrigger("gate", gate);
    // Refused without deleting, so the pointer is still good for the scene that lists it.
    EXPECT_FALSE(scene->deletePhysicsTrigger(stray));
    EXPECT_TRUE(logged("Can't find physics trigger object [gate] in physics scene [yard]"));
    // Deleted before `other` goes out of scope, because the fixture's tear-down walks its own
    // scene's list and would not find this trigger.
    EXPECT_TRUE(other.deletePhysicsTrigger(stray));
}

} // namespace
} // namespace qm::test
