/*
 * Covers the SDK factory and how a scene behaves over time: splitting time into fixed steps,
 * falling and resting, group filtering, materials, impulses, kinematic moves and refused changes.
 * Most tests use the shared fixture and compare poses or velocities with values worked out from
 * gravity 9.81 and steps of 0.0125 s. A call to simulate must be followed by fetchResults before
 * the scene accepts changes again. The material tests build an SDK of their own for each slide, so
 * no material or actor carries over from one case to the next.
 */
#include "PhysicsFixture.h"

#include "platform/physics/Cooking.h"

namespace qm::phys::test {
namespace {

using Scene_ = PhysicsFixture;

TEST(SdkFactory, RefusesUnknownBackendsAndVersions)
{
    SdkCreateError error;
    EXPECT_EQ(createSdk("missing", {}, error), nullptr);
    EXPECT_EQ(error, SdkCreateError::LibrariesNotFound);
    // The backend exists, but this version is refused, while the fixture's 0x02070200 and the
    // default are accepted.
    EXPECT_EQ(createSdk("bullet", {0x02060000, nullptr}, error), nullptr);
    EXPECT_EQ(error, SdkCreateError::WrongVersion);
    auto sdk = createSdk("bullet", {}, error);
    ASSERT_NE(sdk, nullptr);
    sdk->setParameter(ParamSkinWidth, 0.0025f);
    // Parameters go by number: one without a name here is still stored and read back.
    sdk->setParameter(39, 1.0f);
    EXPECT_FLOAT_EQ(sdk->getParameter(ParamSkinWidth), 0.0025f);
    EXPECT_FLOAT_EQ(sdk->getParameter(39), 1.0f);
}

TEST_F(Scene_, FixedStepsKeepTheRemainderForTheNextCall)
{
    Actor* falling = box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, true);
    scene->simulate(0.01f); // less than one step: nothing moves
    ASSERT_TRUE(scene->fetchResults(true));
    EXPECT_FLOAT_EQ(falling->linearVelocity().y, 0.0f);
    // 0.01 s kept from the call before plus 0.0025 s make exactly one step of 0.0125 s.
    scene->simulate(0.0025f); // with the remainder, one whole step
    ASSERT_TRUE(scene->fetchResults(true));
    EXPECT_NEAR(falling->linearVelocity().y, -9.81f * 0.0125f, 1e-4f);
    scene->simulate(3 * 0.0125f); // three steps at once, as the game's accumulator asks
    ASSERT_TRUE(scene->fetchResults(true));
    // One step plus three make 0.05 s of gravity, about -0.49 m/s in all.
    EXPECT_NEAR(falling->linearVelocity().y, -9.81f * 0.05f, 1e-4f);
}

TEST_F(Scene_, TimeBeyondTheIterationLimitIsDropped)
{
    Actor* falling = box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, true);
    // At most three steps per call, so the huge time below may add only 3 * 0.0125 s of fall.
    scene->setTiming(0.0125f, 3, TimeStepMethod::Fixed);
    scene->simulate(1e30f); // far more steps than 32 bits count
    ASSERT_TRUE(scene->fetchResults(true));
    EXPECT_NEAR(falling->linearVelocity().y, -9.81f * 3 * 0.0125f, 1e-4f);
    scene->simulate(0.0125f); // nothing of the excess is left over
    ASSERT_TRUE(scene->fetchResults(true));
    // Exactly one more step, four in all. Had the excess been kept, this call would have run three
    // again.
    EXPECT_NEAR(falling->linearVelocity().y, -9.81f * 4 * 0.0125f, 1e-4f);
}

TEST_F(Scene_, BoxFallsAndRestsOnTheGround)
{
    ground();
    Actor* falling = box({0, 2, 0}, {0.5f, 0.5f, 0.5f}, true);
    run(80); // lands after about 0.55 s
    EXPECT_NEAR(falling->globalPose().pos.y, 0.5f, 0.05f);
    EXPECT_NEAR(falling->linearVelocity().y, 0.0f, 0.05f);
}

TEST_F(Scene_, GroupsThatDoNotCollidePassThrough)
{
    ground(0);
    Actor* ghost = box({0, 2, 0}, {0.5f, 0.5f, 0.5f}, true, 1);
    scene->setGroupCollisionFlag(0, 1, false);
    // Set as (0, 1) and read as (1, 0): the table is symmetric.
    EXPECT_FALSE(scene->groupCollisionFlag(1, 0));
    run(80);
    // One second of free fall is about 4.9 m, which takes the box from 2 to far below the ground's
    // top at 0.
    EXPECT_LT(ghost->globalPose().pos.y, -1.0f);
}

TEST_F(Scene_, GroupChangesApplyToBodiesAlreadyTouching)
{
    ground(0);
    Actor* resting = box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true, 1);
    Actor* regrouped = box({3, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true, 1);
    // Lets both boxes come to rest first, so the later changes have to act on contacts that
    // already exist.
    run(8);
    ASSERT_NEAR(resting->globalPose().pos.y, 0.5f, 0.05f);
    // No shape is in group 2 yet, so this alone changes nothing; the regrouping on the next line
    // is what lets that box sink.
    scene->setGroupCollisionFlag(0, 2, false);
    regrouped->shape(0).setGroup(2); // now in a group the ground lets through
    run(40);
    // The box left in group 1 must not be affected by its neighbour's change.
    EXPECT_NEAR(resting->globalPose().pos.y, 0.5f, 0.05f);
    EXPECT_LT(regrouped->globalPose().pos.y, 0.0f); // sunk into the ground
    scene->setGroupCollisionFlag(0, 1, false); // the table changes too
    run(40);
    EXPECT_LT(resting->globalPose().pos.y, 0.0f);
}

TEST_F(Scene_, ChangesAreRefusedWhileSimulating)
{
    Actor* existing = box({0, 2, 0}, {0.5f, 0.5f, 0.5f}, true);
    scene->simulate(kStep);
    EXPECT_TRUE(scene->isSimulating());
    EXPECT_EQ(box({3, 2, 0}, {0.5f, 0.5f, 0.5f}, true), nullptr);
    // Refused like the creation above, so the actor is still listed after the fetch. Each of the
    // two refusals records one error.
    scene->releaseActor(*existing);
    ASSERT_TRUE(scene->fetchResults(true));
    EXPECT_EQ(scene->actors().size(), 1u);
    EXPECT_EQ(output.errors.size(), 2u);
    // A fetch succeeds once per simulate.
    EXPECT_FALSE(scene->fetchResults(true)); // nothing left to fetch
}

TEST_F(Scene_, InvalidDescriptorsAreRefused)
{
    // A half extent may not be negative.
    EXPECT_EQ(box({0, 0, 0}, {-1, 1, 1}, false), nullptr);
    ActorDesc noShapes;
    EXPECT_EQ(scene->createActor(noShapes), nullptr);
    ActorDesc fallingPlane;
    fallingPlane.hasBody = true;
    // A plane cannot belong to a freely moving body; the same descriptor is accepted once its body
    // is made kinematic.
    fallingPlane.shapes.push_back(ShapeDesc{});
    fallingPlane.shapes[0].type = ShapeType::Plane;
    EXPECT_EQ(scene->createActor(fallingPlane), nullptr);
    fallingPlane.body.flags = BodyKinematic;
    EXPECT_NE(scene->createActor(fallingPlane), nullptr);
    SceneDesc badScene = gameSceneDesc();
    badScene.maxIter = 0;
    EXPECT_EQ(sdk->createScene(badScene), nullptr);
    // One error for each refusal: the negative box, the actor without shapes, the falling plane
    // and the scene without iterations.
    EXPECT_EQ(output.errors.size(), 4u);
}

TEST_F(Scene_, ImpulsesChangeVelocityByTheMass)
{
    Actor* body = box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, true);
    body->addForceAtLocalPos({4, 0, 0}, {0, 0, 0}, ForceMode::Impulse, true);
    // An impulse is divided by the mass, 4 / 2 = 2 m/s. The velocity is there at once, with no
    // step in between.
    EXPECT_NEAR(body->linearVelocity().x, 2.0f, 1e-5f); // mass 2
    body->addForce({1, 0, 0}, ForceMode::SmoothVelocityChange, true);
    // This mode ignores the mass: the full 1 m/s is added to the 2 already there.
    EXPECT_NEAR(body->linearVelocity().x, 3.0f, 1e-5f);
    body->addLocalTorque({0, 1, 0}, ForceMode::SmoothVelocityChange, true);
    EXPECT_NEAR(body->angularVelocity().y, 1.0f, 1e-5f);
}

// When the box's and the ground's materials are set: before the actors are made, after, or
// after and then released again (the default material, friction 0.5, stands in).
enum class MaterialsSet { Before, After, AfterThenReleased };

// A box of friction `boxFriction` (combined by `mode`) sliding at 3 m/s over a ground of
// friction `groundFriction`; its speed after 0.2 s.
float slidingSpeed(float boxFriction, float groundFriction, CombineMode mode, MaterialsSet when = MaterialsSet::Before)
{
    SdkCreateError error;
    auto sdk = createSdk("bullet", {}, error);
    Scene* scene = sdk->createScene(gameSceneDesc());
    MaterialDesc slippery, rough;
    slippery.dynamicFriction = boxFriction;
    // Only the box gets the mode under test; the ground's material keeps the descriptor's default.
    slippery.frictionCombineMode = mode;
    rough.dynamicFriction = groundFriction;
    const auto setMaterials = [&] {
        scene->setMaterial(1, slippery);
        scene->setMaterial(2, rough);
    };
    if (when == MaterialsSet::Before)
        setMaterials();
    ActorDesc floor;
    floor.globalPose.pos = {0, -0.5f, 0};
    floor.shapes.push_back(ShapeDesc{});
    floor.shapes[0].dimensions = {50, 0.5f, 50};
    // The shape names its material by index, which may be filled before or after the actor is
    // made.
    floor.shapes[0].materialIndex = 2;
    scene->createActor(floor);
    ActorDesc sliding;
    sliding.hasBody = true;
    sliding.body.mass = 1;
    sliding.body.linearVelocity = {3, 0, 0};
    // Half the box's height above the ground's top at y = 0, so it slides from the first step
    // instead of dropping.
    sliding.globalPose.pos = {0, 0.5f, 0};
    sliding.shapes.push_back(ShapeDesc{});
    sliding.shapes[0].dimensions = {0.5f, 0.5f, 0.5f};
    sliding.shapes[0].materialIndex = 1;
    Actor* slider = scene->createActor(sliding);
    if (when != MaterialsSet::Before)
        setMaterials();
    if (when == MaterialsSet::AfterThenReleased) {
        // Releasing both indices takes their friction away from shapes that still refer to them.
        scene->releaseMaterial(1);
        scene->releaseMaterial(2);
    }
    // 16 steps are 0.2 s. Friction 0.5 slows the box by 0.5 * 9.81 * 0.2, about 0.98 m/s, leaving
    // roughly 2 of the 3 m/s.
    for (int i = 0; i < 16; ++i) { // friction 0.5 takes about 1 m/s off
        scene->simulate(0.0125f);
        scene->fetchResults(true);
    }
    return slider->linearVelocity().x;
}

TEST(Materials, CombineByTheHigherMode)
{
    struct Case {
        float boxFriction, groundFriction;
        CombineMode mode;
        bool slides;
    };
    const Case cases[] = {
        {0.0f, 1.0f, CombineMode::Average, false}, // 0.5
        {0.0f, 1.0f, CombineMode::Min, true},
        {0.0f, 1.0f, CombineMode::Multiply, true},
        {0.0f, 0.0f, CombineMode::Max, true},
    };
    // The limit of 2.5 m/s lies between about 2 for a combined friction of 0.5 and 3 for none. The
    // last case needs both frictions at 0, since Max would otherwise pick the ground's.
    for (const Case& c : cases)
        EXPECT_EQ(slidingSpeed(c.boxFriction, c.groundFriction, c.mode) > 2.5f, c.slides) << int(c.mode);
}

TEST(Materials, ChangesReachActorsAlreadyMade)
{
    // Friction 0 set late must reach the existing shapes, or the default 0.5 would slow the box to
    // about 2 m/s.
    EXPECT_GT(slidingSpeed(0.0f, 0.0f, CombineMode::Average, MaterialsSet::After), 2.9f);
    EXPECT_LT(slidingSpeed(0.0f, 0.0f, CombineMode::Average, MaterialsSet::AfterThenReleased), 2.5f);
}

TEST_F(Scene_, KinematicActorsReachTheirMoveTargets)
{
    ActorDesc desc;
    desc.hasBody = true;
    desc.body.flags = BodyKinematic | BodyDisableGravity;
    desc.globalPose.pos = {0, 5, 0};
    desc.shapes.push_back(ShapeDesc{});
    Actor* platform = scene->createActor(desc);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->readBodyFlag(BodyKinematic));
    Pose target;
    target.pos = {1, 5, 0};
    // Sets a target only; the steps that follow carry the platform there, and it must then stay.
    platform->moveGlobalPose(target);
    run(10);
    EXPECT_NEAR(platform->globalPose().pos.x, 1.0f, 1e-5f);
    EXPECT_NEAR(platform->globalPose().pos.y, 5.0f, 1e-5f);
}


// A 0.8 m box dropped flat from 6 m onto a floor of two 40 m triangles lands within 1 cm of
// where it fell and stays: no kick from the edge the two triangles share, near it or on it,
// whichever of floor and box was made first.
TEST_F(Scene_, ABoxDroppedFlatOnLargeFloorTrianglesLandsWhereItFell)
{
    MeshDesc floor;
    floor.points = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
    // The shared edge runs along x = z from corner to corner.
    floor.triangles = {{0, 2, 1}, {0, 3, 2}};
    std::vector<std::uint8_t> cooked;
    ASSERT_TRUE(cookMesh(floor, cooked));
    Mesh* mesh = sdk->createMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    // The first two land centred on the shared edge, the third lands off centre but still across
    // it, and the last two lie wholly inside one triangle.
    const Vec3 drops[] = {{0, 6, 0}, {1, 6, 1}, {2, 6, 1.6f}, {-3, 6, 4}, {7, 6, -5}};
    ActorDesc groundDesc;
    ShapeDesc shape;
    shape.type = ShapeType::Mesh;
    shape.mesh = mesh;
    groundDesc.shapes.push_back(shape);
    for (bool floorFirst : {true, false}) {
        for (const Vec3& drop : drops) {
            Actor* ground = floorFirst ? scene->createActor(groundDesc) : nullptr;
            Actor* crate = box(drop, {0.4f, 0.4f, 0.4f}, true);
            if (!floorFirst)
                ground = scene->createActor(groundDesc);
            ASSERT_NE(ground, nullptr);
            // The box falls 5.6 m in a little over 1 s, which leaves nearly 3 s for any sideways
            // drift or jitter to show.
            run(320);
            const Pose at = crate->globalPose();
            const std::string where = std::to_string(drop.x) + "," + std::to_string(drop.z) +
                                      (floorFirst ? " floor first" : " box first");
            EXPECT_NEAR(at.pos.x, drop.x, 0.01f) << where;
            EXPECT_NEAR(at.pos.z, drop.z, 0.01f) << where;
            EXPECT_NEAR(at.pos.y, 0.4f, 0.02f) << where;
            EXPECT_LT(length(crate->linearVelocity()), 0.01f) << where;
            // Both actors go, so every drop starts in an empty scene and in the creation order
            // under test. The mesh stays and is used again.
            scene->releaseActor(*crate);
            scene->releaseActor(*ground);
        }
    }
}

} // namespace
} // namespace qm::phys::test
