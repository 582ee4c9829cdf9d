/*
 * Moves a capsule character through a small scene and checks where it stops, which collision flags
 * come back and which hits are reported. The fixture puts ground at height 0 and one controller on
 * it. Each walk() is a single move, after which x() and y() read the new place. Expected places
 * follow from the capsule's size and skin, with a tolerance for where exactly contact stops it.
 */
#include <cmath>

#include "PhysicsFixture.h"

#include "platform/physics/Controller.h"
#include "platform/physics/ControllerManager.h"

namespace qm::phys::test {
namespace {

// Keeps a copy of each shape hit, in order, so a test can look at them once the move is over.
class RecordingHits final : public ControllerHitReport {
public:
    std::int32_t onShapeHit(const ControllerShapeHit& hit) override
    {
        hits.push_back(hit);
        return 0;
    }
    std::int32_t onControllerHit(const ControllersHit&) override { return 0; }
    std::vector<ControllerShapeHit> hits;
};

// A capsule of radius 0.3 and height 1.2 standing on the ground: its centre is 0.95 up.
class Controllers : public PhysicsFixture {
protected:
    Controllers()
    {
        ground(0);
        ControllerDesc desc;
        desc.radius = 0.3f;
        desc.height = 1.2f;
        // Half the height, 0.6, plus the radius, 0.3, plus the skin, 0.05.
        desc.position[1] = 0.95;
        // The limit is given as the cosine of the slope angle, here 85 degrees.
        desc.slopeLimit = std::cos(1.4835298527032137f);
        desc.skinWidth = 0.05f;
        desc.stepOffset = 0.4f;
        desc.hitReport = &hits;
        desc.userData = 9;
        controller = manager.createController(*scene, desc);
    }

    std::uint32_t walk(Vec3 move) { return controller->move(move, kGroups, 0.000001f, 1.0f); }
    double y() const
    {
        double p[3];
        controller->position(p);
        return p[1];
    }
    double x() const
    {
        double p[3];
        controller->position(p);
        return p[0];
    }

    static constexpr std::uint32_t kGroups = 187; // groups 0, 1, 3, 4, 5, 7
    // Declared before the manager and so destroyed after it, because the controller is given a
    // pointer to this object.
    RecordingHits hits;
    ControllerManager manager;
    Controller* controller = nullptr;
};

TEST_F(Controllers, GravityMovesLandOnTheGround)
{
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(manager.controllerCount(), 1u);
    EXPECT_EQ(controller->actor().userData(), 9u);
    std::uint32_t flags = walk({0, -0.1226f, 0});
    EXPECT_TRUE(flags & CollisionDown);
    EXPECT_NEAR(y(), 0.95, 0.06);
    EXPECT_FALSE(hits.hits.empty());
}

TEST_F(Controllers, WallsStopSidewaysMovesAndAreReported)
{
    box({1.5f, 1, 0}, {0.5f, 1, 2}, false, 0); // its face at x = 1
    std::uint32_t flags = walk({2, -0.01f, 0});
    EXPECT_TRUE(flags & CollisionSides);
    // The wall's face at 1 less the radius of 0.3 is 0.7, and the skin holds the capsule another
    // 0.05 away.
    EXPECT_NEAR(x(), 0.7 - 0.05, 0.06);
    bool sawWall = false;
    // The normal points from the wall back to the capsule, towards negative x, while the move's
    // direction is positive x.
    for (const ControllerShapeHit& hit : hits.hits)
        sawWall |= hit.worldNormal.x < -0.9f && hit.dir.x > 0.99f && hit.controller == controller;
    EXPECT_TRUE(sawWall);
}

TEST_F(Controllers, InactiveGroupsAreWalkedThrough)
{
    box({1.5f, 1, 0}, {0.5f, 1, 2}, false, 2); // group 2 is not in the mask
    std::uint32_t flags = walk({2, 0, 0});
    EXPECT_FALSE(flags & CollisionSides);
    EXPECT_NEAR(x(), 2.0, 1e-3);
}

TEST_F(Controllers, StepsUpToTheStepOffsetAreClimbed)
{
    box({2, 0.15f, 0}, {1, 0.15f, 2}, false); // 0.3 high
    // Twenty moves of 0.1 ask for 2.0 in all, well past the box's near face at 1. Getting beyond
    // 1.5 means the capsule climbed, as 0.3 is below the step offset of 0.4.
    for (int i = 0; i < 20; ++i)
        walk({0.1f, -0.05f, 0});
    EXPECT_GT(x(), 1.5);
    EXPECT_NEAR(y(), 0.95 + 0.3, 0.08);
}

TEST_F(Controllers, HigherStepsBlock)
{
    box({2, 0.3f, 0}, {1, 0.3f, 2}, false); // 0.6 high
    // The same walk as on the low step, but 0.6 is above the step offset of 0.4, so the box acts
    // as a wall.
    for (int i = 0; i < 20; ++i)
        walk({0.1f, -0.05f, 0});
    EXPECT_LT(x(), 1.0);
    EXPECT_NEAR(y(), 0.95, 0.06);
}

TEST_F(Controllers, ResizingAndPlacingTakeEffect)
{
    controller->setRadius(0.15f);
    EXPECT_FLOAT_EQ(controller->radius(), 0.15f);
    // The new radius must also reach the actor's shape, not just the controller.
    EXPECT_FLOAT_EQ(controller->actor().shape(0).desc().radius, 0.15f);
    double p[3] = {4, 2, 1};
    controller->setPosition(p);
    double f[3];
    // The filtered position jumps with the placement instead of easing towards it.
    controller->filteredPosition(f);
    EXPECT_EQ(f[0], 4.0);
    EXPECT_NEAR(controller->actor().globalPose().pos.z, 1.0f, 1e-6f);
}

TEST_F(Controllers, ReleasingForgetsTheControllerAndItsActor)
{
    std::size_t actors = scene->actors().size();
    EXPECT_TRUE(manager.releaseController(*controller));
    EXPECT_EQ(manager.controllerCount(), 0u);
    EXPECT_EQ(scene->actors().size(), actors - 1);
    EXPECT_FALSE(manager.releaseController(*controller));
}

TEST_F(Controllers, MovesAndReleasesAreRefusedWhileSimulating)
{
    std::size_t actors = scene->actors().size();
    // Until fetchResults ends the step, a move returns no flags and changes nothing, and releases
    // are refused.
    scene->simulate(kStep);
    EXPECT_EQ(walk({1, 0, 0}), 0u);
    EXPECT_NEAR(x(), 0.0, 1e-9);
    EXPECT_FALSE(manager.releaseController(*controller));
    // This call gives no result to check, so the counts after the step show that it did nothing.
    scene->releaseController(*controller);
    scene->fetchResults(true);
    EXPECT_EQ(manager.controllerCount(), 1u); // kept whole, its actor too
    EXPECT_EQ(scene->actors().size(), actors);
    EXPECT_TRUE(manager.releaseController(*controller));
}

TEST_F(Controllers, ShapesTheActorCannotTakeAreRefused)
{
    ControllerDesc desc;
    desc.radius = INFINITY;
    EXPECT_EQ(manager.createController(*scene, desc), nullptr);
    desc.radius = 0.3f;
    // The controller's position is in doubles but the actor's pose is in floats, which end near
    // 3.4e38.
    desc.position[0] = 1e300; // finite, but not as a float
    EXPECT_EQ(manager.createController(*scene, desc), nullptr);
    EXPECT_EQ(scene->createController(desc), nullptr);
}

} // namespace
} // namespace qm::phys::test
