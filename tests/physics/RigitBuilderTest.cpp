/*
 * Turns rigit descriptions into physics actors, and pairs of actors into joints, directly in the
 * fixture's scene, then reads the resulting descriptors back. Each test fills in a rigit, sends it
 * through one helper to createRigitActor and inspects the actor, its first shape or the captured
 * log. The joint tests build their actors the same way and pass them to createDataJoint as a list,
 * which the joint's element numbers index. A refusal shows as a null result, and where log text is
 * checked it must name the rigit, model or joint concerned.
 */
#include "PhysicsTestFixture.h"

#include "physics/KzPhysicsDataJointTypes.h"
#include "physics/RigitBuilder.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Shape.h"

#include <cmath>

namespace qm::test {
namespace {

class RigitBuilder_ : public PhysicsTestFixture {
protected:
    // The user data and both names are fixed so that tests can expect them: "props object" comes
    // back as the actor's name, while "props" is the model name in log messages.
    phys::Actor* build(const KzPhysicsRigit& rigit, Vector3 scale = {1, 1, 1})
    {
        return createRigitActor(rigit, 0x05000007, *scene, Pose{}, scale, {"props", "props object"});
    }
};

TEST_F(RigitBuilder_, ShapesTakeTheModelScale)
{
    KzPhysicsRigit_CAPSULE capsule;
    capsule.id = "pole";
    capsule.materials = {"wood"};
    capsule.capsuleHeight = 1.2f;
    capsule.capsuleRadius = 0.3f;
    phys::Actor* a = build(capsule, {2, 1, 0.5f});
    ASSERT_NE(a, nullptr);
    // The radius follows the z scale here, 0.3 * 0.5 = 0.15, and the x scale of 2 does not widen
    // it; the height takes the y scale of 1 and stays 1.2.
    EXPECT_FLOAT_EQ(a->shape(0).desc().radius, 0.15f);
    EXPECT_FLOAT_EQ(a->shape(0).desc().height, 1.2f);

    KzPhysicsRigit_SPHERE sphere;
    sphere.id = "ball";
    sphere.materials = {"wood"};
    sphere.sphereRadius = 1.0f;
    phys::Actor* b = build(sphere);
    ASSERT_NE(b, nullptr);
    // Even a scale of (1, 1, 1) enlarges a sphere: the radius is multiplied by √3, the length of
    // that vector, so 1.0 builds as about 1.732.
    EXPECT_FLOAT_EQ(b->shape(0).desc().radius, std::sqrt(3.0f));

    auto box = boxRigit("crate", {1, 2, 3});
    phys::Actor* c = build(*box, {2, 2, 2});
    ASSERT_NE(c, nullptr);
    // A box scales axis by axis, so z is 3 * 2 = 6.
    EXPECT_FLOAT_EQ(c->shape(0).desc().dimensions.z, 6.0f);
    EXPECT_EQ(c->userData(), 0x05000007u);
    EXPECT_EQ(c->name(), "props object");
    EXPECT_EQ(c->shape(0).name(), "crate");
}

TEST_F(RigitBuilder_, StaticRigitsGetABodyOnlyWithABoneOrLink)
{
    // A static rigit alone stays without a body; a bone name or MODEL_LINK is each enough to give
    // it one, and a rigit without STATIC has one anyway.
    const struct {
        std::string bone;
        uint32_t flags;
        bool body;
    } cases[] = {
        {"", KzPhysicsRigit::STATIC, false},
        {"hand", KzPhysicsRigit::STATIC, true},
        {"", KzPhysicsRigit::STATIC | KzPhysicsRigit::MODEL_LINK, true},
        {"", 0, true},
    };
    for (const auto& c : cases) {
        auto rigit = boxRigit("part", {1, 1, 1}, c.flags);
        rigit->bone = c.bone;
        phys::Actor* actor = build(*rigit);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->isDynamic(), c.body) << c.bone << c.flags;
        // The exact flags are required only of static rigits that still got a body; the plain
        // dynamic row has no such expectation.
        if (c.body && (c.flags & KzPhysicsRigit::STATIC)) {
            EXPECT_EQ(actor->bodyFlags(), 0x81u);
        }
    }
}

TEST_F(RigitBuilder_, MeshGroupZeroBecomesSevenAndOneMaterialNeedsNoIndices)
{
    auto floor = floorRigit("floor", 5, {"grass"});
    phys::Actor* actor = build(*floor);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->group(), 7);
    EXPECT_EQ(actor->shape(0).group(), 7);
    // One material serves the whole mesh, so per-triangle material indices are left out; the two
    // materials below make them necessary.
    EXPECT_EQ(actor->shape(0).flags() & phys::ShapeFeatureIndices, 0u);
    EXPECT_EQ(actor->isDynamic(), false);

    auto mixed = floorRigit("mixed", 5, {"grass", "sand"});
    phys::Actor* two = build(*mixed);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(two->shape(0).flags() & phys::ShapeFeatureIndices, 0u);
}

TEST_F(RigitBuilder_, RefusedRigitsLogWhy)
{
    KzPhysicsRigit_CONVEX convex;
    convex.id = "hull";
    EXPECT_EQ(build(convex), nullptr);

    // The last argument is the collision group, and 8 is already outside the accepted range.
    auto badGroup = boxRigit("odd", {1, 1, 1}, 0, 8);
    EXPECT_EQ(build(*badGroup), nullptr);
    EXPECT_TRUE(logged("Physic rigit [odd] has INVALID collision group"));

    KzPhysicsRigit_MESH empty;
    empty.id = "nothing";
    EXPECT_EQ(build(empty), nullptr);
    // An empty mesh leaves two messages: the failed allocation names the model, and the refusal
    // that follows names the rigit.
    EXPECT_TRUE(logged("Can't allocate triangle mesh [props]. Data source is empty"));
    EXPECT_TRUE(logged(" Can't create rigit [nothing]. Allocate triangle mesh first"));

    // A missing material is no refusal: the actor is still built with the 'default' material, and
    // the log says so.
    auto bare = boxRigit("bare", {1, 1, 1});
    bare->materials.clear();
    EXPECT_NE(build(*bare), nullptr);
    EXPECT_TRUE(logged(" Required physics material assign for rigit [default] in element [bare] for physics model "
                       "[props]. Now assigned 'default' physics material"));
}

TEST_F(RigitBuilder_, TriggerShapesReportAndSkipRays)
{
    auto zone = boxRigit("zone", {1, 1, 1}, KzPhysicsRigit::TRIGGER | KzPhysicsRigit::STATIC);
    phys::Actor* actor = build(*zone);
    ASSERT_NE(actor, nullptr);
    // Masking first means all bits of 0x43 must be set while other flags may vary.
    EXPECT_EQ(actor->shape(0).flags() & 0x43u, 0x43u);
    Vector3 normal;
    // The ray runs straight down through the box, yet the answer is the full length of 20 passed
    // in, which is how a miss is reported.
    EXPECT_FLOAT_EQ(scene->raycastClosest({0, 5, 0}, {0, -1, 0}, normal, 20.0f, 0xffffffffu), 20.0f);
}

class JointBuilder_ : public RigitBuilder_ {
protected:
    // The fixture is made anew for each test, so elements and anchors set on this joint do not
    // carry over.
    KzPhysicsDataJointPlain fixed{DataJointType::Fixed};
};

TEST_F(JointBuilder_, StaticSideHoldsAgainstTheWorldAtItsWorldAnchor)
{
    auto wall = boxRigit("wall", {1, 1, 1}, KzPhysicsRigit::STATIC);
    wall->rigitToParent.translation = {10, 0, 0};
    auto door = boxRigit("door", {1, 1, 1});
    phys::Actor* wallActor = build(*wall);
    phys::Actor* doorActor = build(*door);
    fixed.id = "hinge";
    fixed.actors[0].element = 0;
    fixed.actors[0].anchor = {0, 1, 0};
    fixed.actors[1].element = 1;
    phys::Joint* joint = createDataJoint(fixed, 0x02000007, *scene, {wallActor, doorActor});
    ASSERT_NE(joint, nullptr);
    // The static wall is replaced by a null actor, meaning the world, so its anchor must be given
    // in world space: wall at (10, 0, 0) plus anchor (0, 1, 0) gives (10, 1, 0).
    EXPECT_EQ(joint->desc().actors[0], nullptr);
    EXPECT_EQ(joint->desc().actors[1], doorActor);
    EXPECT_FLOAT_EQ(joint->desc().localAnchor[0].x, 10.0f); // the world point
    EXPECT_FLOAT_EQ(joint->desc().localAnchor[0].y, 1.0f);
    EXPECT_EQ(joint->userData(), 0x02000007u);
}

TEST_F(JointBuilder_, RefusedJointsLogWhy)
{
    auto wall = boxRigit("wall", {1, 1, 1}, KzPhysicsRigit::STATIC);
    phys::Actor* a = build(*wall);
    phys::Actor* b = build(*wall);
    fixed.id = "weld";
    fixed.actors[1].element = 1;
    EXPECT_EQ(createDataJoint(fixed, 0, *scene, {a, b}), nullptr);
    EXPECT_TRUE(logged(" Both actors in joint [weld] cant be STATIC"));
    // The list holds two actors, so 2 is the first index past its end.
    fixed.actors[1].element = 2;
    EXPECT_EQ(createDataJoint(fixed, 0, *scene, {a, b}), nullptr);
    EXPECT_TRUE(logged(" Invalid joint actor[1] [weld] index = 2"));
}

TEST_F(JointBuilder_, SideWithoutActorUsesWorldValues)
{
    auto door = boxRigit("door", {1, 1, 1});
    phys::Actor* doorActor = build(*door);
    fixed.id = "pin";
    fixed.actors[0].anchor = {3, 4, 5};
    fixed.actors[1].element = 1;
    // A null entry in the list is accepted for one side, and that side's anchor is then used
    // unchanged as a world point.
    phys::Joint* joint = createDataJoint(fixed, 0, *scene, {nullptr, doorActor});
    ASSERT_NE(joint, nullptr);
    EXPECT_FLOAT_EQ(joint->desc().localAnchor[0].z, 5.0f);
}

} // namespace
} // namespace qm::test
