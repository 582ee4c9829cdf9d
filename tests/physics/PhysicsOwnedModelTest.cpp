// Physics models of scene models: the owner rules, the character controller's motion and
// bodies that follow bones.
#include "PhysicsTestFixture.h"

#include "core/time/FrameTimeStep.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsPose.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Controller.h"
#include "platform/physics/Scene.h"

#include <cmath>

namespace qm::test {
namespace {

// Holds the owner object that the models under test belong to. The make() helpers pack a model
// together with a ground model named "yard", yet create the model alone. A test that needs
// something to stand on has to create "yard" itself, and the others fall freely.
class PhysicsOwnedModel : public PhysicsTestFixture {
protected:
    void SetUp() override
    {
        PhysicsTestFixture::SetUp();
        hero = std::make_unique<OwnerObject>("hero");
    }
    void TearDown() override
    {
        // The owner goes before the base class takes down its own state, the reverse of the order
        // in SetUp().
        hero.reset();
        PhysicsTestFixture::TearDown();
    }

    // A model data of one rigit, and an owner standing at `at`.
    PhysicsModel* make(std::unique_ptr<KzPhysicsRigit> rigit, Vector3 at = {0, 5, 0})
    {
        KzPhysicsModelData data;
        data.rigits.push_back(std::move(rigit));
        return make(data, at);
    }
    // Gives null both when the packages cannot be built and when the scene refuses the model, so a
    // test that expects a refusal also has to check the log to tell the two apart.
    PhysicsModel* make(KzPhysicsModelData& data, Vector3 at, const std::string& name = "body")
    {
        std::vector<PackageWriter::File> files = modelFiles(name, data);
        KzPhysicsModelData ground;
        ground.rigits.push_back(floorRigit("ground", 20, {"stone"}));
        for (auto& f : modelFiles("yard", ground))
            files.push_back(f);
        if (!build(files))
            return nullptr;
        // The owner is placed before the creation call, so the model starts from this pose and not
        // from the owner's earlier one.
        owner().pose.translation = at;
        return scene->createPhysicsModelFor(name.c_str(), owner(), {1, 1, 1});
    }
    // Needs a model with a controller: the master index is used unchecked as an index into the
    // elements. The controller reports its position in doubles, which are narrowed to floats here,
    // so comparisons of heights need a small tolerance.
    Vector3 controllerAt(PhysicsModel& model)
    {
        double p[3];
        model.elements()[size_t(model.masterIndex())].controller->position(p);
        return {float(p[0]), float(p[1]), float(p[2])};
    }
    // Sets the length of the step alone. A test that also needs the game time fills it in
    // afterwards.
    static FrameTimeStep stepOf(double seconds)
    {
        FrameTimeStep step;
        step.game.step = seconds;
        return step;
    }

    std::unique_ptr<OwnerObject> hero;
    OwnerObject& owner() { return *hero; }
};

TEST_F(PhysicsOwnedModel, ControllerCapsuleGivesTheOwnerACharacterController)
{
    PhysicsModel* model = make(capsuleRigit("body", 1.2f, 0.3f));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->has(PhysicsModel::HAS_CONTROLLER));
    EXPECT_FALSE(model->has(PhysicsModel::HAS_MASTER));
    // The master index points at the controller's element as well, even though HAS_MASTER stays
    // unset for a character. Code that wants a driven body has to ask for the flag and not for the
    // index.
    EXPECT_EQ(model->masterIndex(), 0);
    EXPECT_TRUE(model->elements()[0].has(PhysicsElement::CONTROLLER));
    EXPECT_EQ(owner().controllerType, 1);
    EXPECT_EQ(owner().bits, PhysicsOwner::POSE | PhysicsOwner::LIGHTS | PhysicsOwner::KEEP_ACTIVE);
    EXPECT_EQ(model->displayName(), std::string("hero"));
    EXPECT_FLOAT_EQ(model->controllerHeight(), 1.2f);
}

// Both cases start from a rigit with MODEL_LINK. A second one like it makes two masters; adding
// STATIC to the second turns the failure into the mixed-kinds message. The refusal has to clean up
// after itself, since the first rigit is valid on its own.
TEST_F(PhysicsOwnedModel, BrokenOwnerRulesLeaveNoModel)
{
    struct Case {
        const char* name;
        uint32_t first, second;
        const char* message;
    } cases[] = {
        {"twins", KzPhysicsRigit::MODEL_LINK, KzPhysicsRigit::MODEL_LINK,
         " Invalid model [hero]: Required only one model MASTER actor per one physics model"},
        {"mixed", KzPhysicsRigit::MODEL_LINK, KzPhysicsRigit::MODEL_LINK | KzPhysicsRigit::STATIC,
         " Invalid model [hero]: Physics model can use only (one character) OR (one master) OR (a number of SLAVE) "
         "rigits per model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        KzPhysicsModelData data;
        data.rigits.push_back(boxRigit("a", {0.5f, 0.5f, 0.5f}, c.first));
        data.rigits.push_back(boxRigit("b", {0.5f, 0.5f, 0.5f}, c.second));
        EXPECT_EQ(make(data, {0, 5, 0}, c.name), nullptr);
        EXPECT_TRUE(loggedContaining(c.message));
        // Two messages are expected per failure: the inner one names the owner, the outer one
        // names the model data and the scene.
        EXPECT_TRUE(logged("Cannot initialize physics model [" + std::string(c.name) + "] in physics scene [yard]"));
        EXPECT_TRUE(scene->models().empty());
        // Only the ground's actor was ever left in the scene.
        EXPECT_TRUE(scene->nxScene()->actors().empty());
    }
}

// Builds the package directly, because make() always passes an owner. The capsule is the same one
// that works in the tests with an owner, so the missing owner is what causes the refusal.
TEST_F(PhysicsOwnedModel, ControllerWithoutOwnerIsRefused)
{
    KzPhysicsModelData data;
    data.rigits.push_back(capsuleRigit("body", 1.2f, 0.3f));
    ASSERT_TRUE(build(modelFiles("body", data)));
    EXPECT_EQ(scene->createPhysicsModel("body"), nullptr);
    EXPECT_TRUE(logged("Expected source model for physics model [yard]"));
    EXPECT_TRUE(scene->nxScene()->actors().empty());
}

TEST_F(PhysicsOwnedModel, MasterBodyDrivesTheOwner)
{
    auto crate = boxRigit("crate", {0.5f, 0.5f, 0.5f}, KzPhysicsRigit::MODEL_LINK);
    // Puts the model's origin at the bottom face of the box: with a half size of 0.5, a centre
    // resting at 0.5 gives a master pose at height 0.
    crate->modelFromRigit.translation = {0, -0.5f, 0};
    PhysicsModel* model = make(std::move(crate), {0, 4, 0});
    ASSERT_NE(model, nullptr);
    ASSERT_NE(scene->createPhysicsModel("yard"), nullptr);
    EXPECT_EQ(owner().bits, PhysicsOwner::DRIVEN);
    // 200 steps of 1/60 s are about 3.3 s. A fall of 4 units takes about 0.9 s, which leaves the
    // rest for the box to settle.
    run(200, 1.0 / 60.0);
    Pose master;
    ASSERT_TRUE(model->getMasterPose(master));
    // The box rests on the ground; the owner stands 0.5 below its centre.
    EXPECT_NEAR(master.translation.y, 0.0f, 0.05f);
}

TEST_F(PhysicsOwnedModel, StaticBoneRigitFollowsItsBoneByPose)
{
    auto hand = boxRigit("hand", {0.1f, 0.1f, 0.1f}, KzPhysicsRigit::STATIC, 4, 0.0f);
    hand->bone = "bip01 hand";
    hand->rigitToParent.translation = {0, 0.2f, 0};
    // The bone's name has to equal the rigit's bone name, as that is the link between the two. The
    // last value is the changed flag, which starts unset.
    owner().bones.push_back({"bip01 hand", Pose{}, false});
    owner().bones[0].world.translation = {1, 2, 3};
    PhysicsModel* model = make(std::move(hand), {0, 0, 0});
    ASSERT_NE(model, nullptr);
    const PhysicsElement& element = model->elements()[0];
    EXPECT_TRUE(element.has(PhysicsElement::BONE_KINEMATIC));
    EXPECT_FALSE(element.has(PhysicsElement::KINEMATIC_MOVES));
    EXPECT_TRUE(model->has(PhysicsModel::HAS_BONE_KINEMATIC));

    // The bone did not move and nothing asks for a refresh: the body stays.
    owner().bones[0].world.translation = {4, 5, 6};
    // The argument is false in all three calls, so a refresh can come only from the changed flag
    // or from ownerPlaced().
    model->followBones(false);
    const Vector3 still = fromPhys(element.actor->globalPose().pos);
    // Moved: set straight to the bone's pose (a static body cannot be moved kinematically).
    owner().bones[0].changed = true;
    model->followBones(false);
    const Vector3 moved = fromPhys(element.actor->globalPose().pos);
    EXPECT_NE(still.x, 4.0f);
    EXPECT_NEAR(moved.x, 4.0f, 1e-5f);
    // The bone's height of 5 plus the rigit's own offset of 0.2.
    EXPECT_NEAR(moved.y, 5.2f, 1e-5f);
    // A placed owner refreshes every element once even when no bone moved.
    owner().bones[0].changed = false;
    owner().bones[0].world.translation = {7, 5, 6};
    model->ownerPlaced();
    model->followBones(false);
    EXPECT_NEAR(element.actor->globalPose().pos.x, 7.0f, 1e-5f);
}

// Gravity is applied as a distance of 9.81 times the step: 0.0125 s gives a drop of about 0.123. A
// step of 1 s would give 9.81, which the limit cuts to 5, so one long frame cannot throw the
// character far down. The ground is not created, so nothing stops the fall.
TEST_F(PhysicsOwnedModel, StandingControllerFallsByGravityClampedToFive)
{
    PhysicsModel* model = make(capsuleRigit("body", 1.2f, 0.3f), {0, 50, 0});
    ASSERT_NE(model, nullptr);
    const float start = controllerAt(*model).y;
    EXPECT_TRUE(model->updateController(stepOf(0.0125)));
    EXPECT_NEAR(controllerAt(*model).y, start - 0.0125f * 9.81f, 1e-3f);
    const float before = controllerAt(*model).y;
    EXPECT_TRUE(model->updateController(stepOf(1.0)));
    EXPECT_NEAR(controllerAt(*model).y, before - 5.0f, 1e-3f);
}

// Placing the owner suspends gravity until the character really moves. A move of 0.005 has a
// squared length of 0.000025 and leaves it suspended; 0.2 gives 0.04 and ends it. The fall then
// starts in the same update, with a drop of about 0.123, hence the margin of 0.1.
TEST_F(PhysicsOwnedModel, PlacedControllerWaitsForARealMove)
{
    PhysicsModel* model = make(capsuleRigit("body", 1.2f, 0.3f), {0, 50, 0});
    ASSERT_NE(model, nullptr);
    model->ownerPlaced();
    const Vector3 start = controllerAt(*model);
    model->move({0.005f, 0, 0}); // squared below 0.0001: not a move
    model->updateController(stepOf(0.0125));
    EXPECT_NEAR(controllerAt(*model).y, start.y, 1e-4f);
    EXPECT_TRUE(model->has(PhysicsModel::GRAVITY_SUSPENDED));
    model->move({0.2f, 0, 0});
    model->updateController(stepOf(0.0125));
    EXPECT_FALSE(model->has(PhysicsModel::GRAVITY_SUSPENDED));
    EXPECT_LT(controllerAt(*model).y, start.y - 0.1f);
}

// The step is zero, so gravity adds nothing and a change of position could come only from the
// move. NaN has its own case because it compares false with every limit, so a plain "too large"
// test would let it through. The pending move must be cleared too, or it would still be there at
// the next update.
TEST_F(PhysicsOwnedModel, AbsurdPendingMoveIsDroppedForTheStep)
{
    PhysicsModel* model = make(capsuleRigit("body", 1.2f, 0.3f), {0, 50, 0});
    ASSERT_NE(model, nullptr);
    const Vector3 start = controllerAt(*model);
    for (Vector3 move : {Vector3{2000, 0, 0}, Vector3{NAN, 0, 0}, Vector3{0, -1500, 0}}) {
        model->move(move);
        EXPECT_TRUE(model->updateController(stepOf(0.0)));
        EXPECT_EQ(model->elements()[0].pendingMove, Vector3{});
        EXPECT_EQ(controllerAt(*model), start);
    }
}

TEST_F(PhysicsOwnedModel, SetWorldPosePlacesTheCapsuleAboveTheFeet)
{
    PhysicsModel* model = make(capsuleRigit("body", 1.2f, 0.3f), {0, 50, 0});
    ASSERT_NE(model, nullptr);
    Pose at;
    at.translation = {2, 1, 3};
    FrameTimeStep step = stepOf(0.0);
    step.game.time = 7.0;
    ASSERT_TRUE(model->setWorldPose(at, step));
    const Vector3 position = controllerAt(*model);
    // Half the height plus the radius is 1.2 / 2 + 0.3 = 0.9. The centre is expected 0.95 above
    // the feet at 1, so a gap of 0.05 is part of the offset, and the way back to the owner must
    // take off the same 0.95.
    EXPECT_NEAR(position.y, 1.95f, 1e-5f);
    EXPECT_NEAR(position.x, 2.0f, 1e-5f);
    // The smoother has to jump along with the placement. Otherwise it would still hold a value
    // from before it.
    EXPECT_EQ(model->smoother().value, position);
    // The owner's translation comes back from the controller at the feet.
    Pose ownerPose;
    ASSERT_TRUE(model->poseOwnerFromController(ownerPose, step));
    EXPECT_NEAR(ownerPose.translation.y, 1.0f, 1e-5f);
}

TEST_F(PhysicsOwnedModel, ControllerStandsOnTheGround)
{
    PhysicsModel* model = make(capsuleRigit("body", 1.2f, 0.3f), {0, 0.5f, 0});
    ASSERT_NE(model, nullptr);
    ASSERT_NE(scene->createPhysicsModel("yard"), nullptr);
    // The controller moves first and the scene simulates after it, 80 times over 1 s of controller
    // time. At about 0.123 per update the fall from 0.5 is over after a few rounds.
    for (int i = 0; i < 80; ++i) {
        model->updateController(stepOf(0.0125));
        run(1);
    }
    EXPECT_TRUE(model->isOnGround(false));
    EXPECT_NEAR(controllerAt(*model).y, 0.95f, 0.06f);
    Pose feet;
    ASSERT_TRUE(model->poseOwnerFromController(feet, stepOf(0.0125)));
    owner().pose = feet;
    // With true the probe goes by the owner's pose: lifting the owner to 10 makes it fail although
    // the controller has not moved. With false, as above, the owner's pose had not been updated
    // yet.
    EXPECT_TRUE(model->isOnGround(true));
    owner().pose.translation.y = 10;
    EXPECT_FALSE(model->isOnGround(true));
}

// The owner stands right at ground level, where a probe could find the ground, so the false answer
// comes from the capsule's zero height.
TEST_F(PhysicsOwnedModel, GroundProbeWithoutHeightIsFalse)
{
    PhysicsModel* model = make(capsuleRigit("body", 0.0f, 0.3f), {0, 0, 0});
    ASSERT_NE(model, nullptr);
    ASSERT_NE(scene->createPhysicsModel("yard"), nullptr);
    EXPECT_FALSE(model->isOnGround(true));
}

TEST_F(PhysicsOwnedModel, ImpulsesAreRefusedWhileSimulating)
{
    KzPhysicsModelData data;
    data.rigits.push_back(boxRigit("a", {0.5f, 0.5f, 0.5f}));
    data.rigits.push_back(boxRigit("b", {0.5f, 0.5f, 0.5f}));
    data.rigits[1]->rigitToParent.translation = {3, 0, 0};
    PhysicsModel* model = make(data, {0, 5, 0});
    ASSERT_NE(model, nullptr);
    FrameTimeStep step = stepOf(0.0125);
    // 0.0125 s is one whole fixed step, so a simulation starts and stays open until
    // fetchResults().
    scene->simulate(step);
    ASSERT_TRUE(scene->isSimulating());
    // Counted right before the call, so that messages from building the model are left out.
    const size_t before = log.records().size();
    EXPECT_FALSE(model->applyImpulseAtPoint({0, 0, 0}, {0, 10, 0}));
    ASSERT_EQ(log.records().size(), before + 2);
    EXPECT_EQ(log.records().back().text,
              "PANIC: Try to apply impulse on actor while physics simulation in progress. use delayed actions instead");
    scene->fetchResults();
    EXPECT_TRUE(model->applyImpulseAtPoint({0, 0, 0}, {0, 10, 0}));
    EXPECT_GT(model->elements()[0].actor->linearVelocity().y, 0.0f);
    // The model is made of boxes and has no controller, so a move is refused even when no
    // simulation is running.
    EXPECT_FALSE(model->move({1, 0, 0}));
    EXPECT_TRUE(logged("Fail to move physics model [hero]: Model must be CONTROLLER"));
}

TEST_F(PhysicsOwnedModel, WalkingControllerPushesAProp)
{
    KzPhysicsModelData crate;
    crate.rigits.push_back(boxRigit("crate", {0.4f, 0.4f, 0.4f}));
    // The near face of the crate is at 1.2 - 0.4 = 0.8 and its bottom at height 0. A capsule of
    // radius 0.3 that starts at x = 0 touches it after about 0.5 units.
    crate.rigits[0]->rigitToParent.translation = {1.2f, 0.4f, 0};
    std::vector<PackageWriter::File> files;
    for (auto& f : modelFiles("crate", crate))
        files.push_back(f);
    KzPhysicsModelData body;
    body.rigits.push_back(capsuleRigit("body", 1.2f, 0.3f));
    for (auto& f : modelFiles("body", body))
        files.push_back(f);
    KzPhysicsModelData ground;
    ground.rigits.push_back(floorRigit("ground", 20, {"stone"}));
    for (auto& f : modelFiles("yard", ground))
        files.push_back(f);
    ASSERT_TRUE(build(files));
    ASSERT_NE(scene->createPhysicsModel("yard"), nullptr);
    PhysicsModel* prop = scene->createPhysicsModel("crate");
    ASSERT_NE(prop, nullptr);
    // This local hides the fixture's member of the same name; owner() still returns the member.
    PhysicsModel* hero = scene->createPhysicsModelFor("body", owner(), {1, 1, 1});
    ASSERT_NE(hero, nullptr);
    // Lets the crate settle first, so that the start position holds no movement from the landing.
    run(30);
    const float propStart = prop->elements()[0].actor->globalPose().pos.x;
    // 160 moves of 0.03 ask for 4.8 units in all, far more than the 0.5 to the crate. The move
    // waits as pending until updateController() carries it out, and the simulation after that
    // turns the push into motion of the crate.
    for (int i = 0; i < 160; ++i) {
        hero->move({0.03f, 0, 0});
        hero->updateController(stepOf(0.0125));
        run(1);
    }
    EXPECT_GT(prop->elements()[0].actor->globalPose().pos.x, propStart + 0.5f);
}

} // namespace
} // namespace qm::test
