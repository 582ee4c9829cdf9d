/*
 * Ties boxes to the world or to each other with joints, steps the scene and checks where the boxes
 * end up. Each test fills a JointDesc, hands it to the scene's createJoint and, where motion
 * matters, lets the fixture's run() advance time before reading poses. No ground is made, so a
 * joint is the only thing that can stop a fall. Refused descriptors show up as a null joint and an
 * entry in the fixture's recorded errors.
 */
#include "PhysicsFixture.h"

#include "platform/physics/Joint.h"

namespace qm::phys::test {
namespace {

using Joints = PhysicsFixture;

TEST_F(Joints, AJointToTheWorldHoldsItsAnchor)
{
    Actor* lamp = box({1, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
    JointDesc desc;
    desc.type = JointType::Spherical;
    // Only the first actor is set; the empty second slot ties the joint to the world.
    desc.actors[0] = lamp;
    desc.setGlobalAnchor({0, 5, 0});
    desc.userData = 0x01000005;
    Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->userData(), 0x01000005u);
    // 160 steps of 0.0125 s are 2 s of swinging.
    run(160);
    Vec3 p = lamp->globalPose().pos;
    EXPECT_NEAR(length(p - Vec3{0, 5, 0}), 1.0f, 0.05f); // swings, still 1 from the anchor
    EXPECT_LT(p.y, 5.0f);
}

TEST_F(Joints, FixedJointsKeepBodiesTogether)
{
    Actor* a = box({0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
    Actor* b = box({1, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
    JointDesc desc;
    desc.type = JointType::Fixed;
    desc.actors[0] = a;
    desc.actors[1] = b;
    desc.setGlobalAnchor({0.5f, 5, 0});
    ASSERT_NE(scene->createJoint(desc), nullptr);
    run(40);
    EXPECT_NEAR(length(b->globalPose().pos - a->globalPose().pos), 1.0f, 0.02f);
    // Half a second of free fall is about 1.2 m, so the pair must be near y = 3.8. A joint that
    // pinned them to the world would keep the distance but fail here.
    EXPECT_LT(a->globalPose().pos.y, 4.5f);
}

TEST_F(Joints, EveryKindIsMade)
{
    const JointType made[] = {JointType::Prismatic,   JointType::Revolute,     JointType::Cylindrical,
                              JointType::Spherical,   JointType::PointOnLine,  JointType::PointInPlane,
                              JointType::Distance,    JointType::Pulley,       JointType::Fixed};
    Actor* a = box({0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
    for (JointType type : made) {
        JointDesc desc;
        desc.type = type;
        desc.actors[0] = a;
        // One descriptor serves all kinds: the eight low flag bits, the limits and the swing limit
        // are filled in whether or not the kind has a use for them.
        desc.typeFlags = 0xff;
        desc.limitLow.value = -0.5f;
        desc.limitHigh.value = 0.5f;
        desc.swingLimit.value = 0.5f;
        Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr) << int(type);
        EXPECT_EQ(joint->type(), type);
        // Released before the next kind is made, so one joint at a time acts on the box and the
        // list must end up empty.
        scene->releaseJoint(*joint);
    }
    EXPECT_TRUE(scene->joints().empty());
    EXPECT_TRUE(output.errors.empty());
}

TEST_F(Joints, UnknownKindsAndJointsWithoutBodiesAreRefused)
{
    Actor* a = box({0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
    JointDesc desc;
    desc.actors[0] = a;
    desc.type = JointType(9);
    EXPECT_EQ(scene->createJoint(desc), nullptr);
    desc.type = JointType::Fixed;
    // The kind is valid again, so this second refusal can only come from having no actor on either
    // side.
    desc.actors[0] = nullptr;
    EXPECT_EQ(scene->createJoint(desc), nullptr);
    EXPECT_EQ(output.errors.size(), 2u);
}

TEST_F(Joints, DistanceJointsKeepTheAnchorsWithinTheirRange)
{
    Actor* weight = box({0, 4.5f, 0}, {0.2f, 0.2f, 0.2f}, true);
    JointDesc desc;
    desc.type = JointType::Distance;
    desc.actors[0] = weight;
    desc.setGlobalAnchor({0, 5, 0});
    // Attaches at the weight's centre. With the anchor at y = 5 and a maximum of 1, the centre
    // must stop at y = 4, half a metre below its start.
    desc.localAnchor[0] = {0, 0, 0};
    desc.typeFlags = DistanceMaxEnabled;
    desc.maxDistance = 1.0f;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    run(160);
    EXPECT_NEAR(weight->globalPose().pos.y, 4.0f, 0.03f); // fell slack, then held
}

TEST_F(Joints, RigidPulleysTradeOneSidesFallForTheOthersRise)
{
    Actor* heavy = box({-1, 3, 0}, {0.2f, 0.2f, 0.2f}, true);
    Actor* light = box({1, 3, 0}, {0.1f, 0.1f, 0.1f}, true);
    // Both boxes have mass 2 from box() and differ only in size, so gravity alone would leave them
    // balanced. This 10 m/s downward kick sets the pulley moving.
    heavy->addForce({0, -10, 0}, ForceMode::VelocityChange, true);
    JointDesc desc;
    desc.type = JointType::Pulley;
    desc.actors[0] = heavy;
    desc.actors[1] = light;
    desc.pulley[0] = {-1, 5, 0};
    desc.pulley[1] = {1, 5, 0};
    // Equals the rope at the start: 2 m from each pulley at y = 5 to its box at y = 3.
    desc.distance = 4.0f;
    desc.ratio = 1.0f;
    desc.typeFlags = PulleyIsRigid;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    run(20);
    float ropes = (5 - heavy->globalPose().pos.y) + (5 - light->globalPose().pos.y);
    EXPECT_NEAR(ropes, 4.0f, 0.05f);
    EXPECT_GT(light->globalPose().pos.y, 3.1f);
}

TEST_F(Joints, ReleasingAnActorBreaksItsJoints)
{
    Actor* a = box({0, 5, 0}, {0.2f, 0.2f, 0.2f}, true);
    JointDesc desc;
    desc.actors[0] = a;
    Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    scene->releaseActor(*a);
    EXPECT_TRUE(joint->isBroken());
    // The joint object outlives its actor, but must drop its pointer to it; the steps below then
    // run with the broken joint still in the scene.
    EXPECT_EQ(joint->desc().actors[0], nullptr);
    run(2);
}

} // namespace
} // namespace qm::phys::test
