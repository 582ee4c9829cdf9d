/*
 * Saves a scene to bytes, loads them and builds the scene again in another SDK, then checks that
 * the copy behaves like its source. Extracting and saving lead from live objects through a
 * SnapshotCollection to bytes; loading and instantiating lead back, with a SnapshotNotify told of
 * what was made or refused. The other tests damage the bytes or the collection at one of these
 * stages. They separate faults that fail the whole restore from those that cost one actor and the
 * joints on it. Links between meshes, actors and joints are list indices, with -1 for none.
 */
#include "PhysicsFixture.h"

#include <limits>

#include "platform/physics/ByteWriter.h"
#include "platform/physics/Cooking.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Snapshot.h"

namespace qm::phys::test {
namespace {

// Records what a restore makes, in the order it is made. Actors and joints are kept by their
// userData, so they can be compared with the ids given in the source scene.
class RecordingNotify final : public SnapshotNotify {
public:
    void sceneCreated(Scene& scene) override { scenes.push_back(&scene); }
    void actorCreated(Actor& actor) override { actors.push_back(actor.userData()); }
    void jointCreated(Joint& joint) override { joints.push_back(joint.userData()); }
    void actorRefused(const char* name) override { refused.push_back(name); }
    std::vector<Scene*> scenes;
    std::vector<std::string> refused;
    std::vector<std::uint32_t> actors, joints;
};

// A scene with a material, a mesh floor, a trigger, a moving box and a hinged lamp.
class Snapshots : public PhysicsFixture {
protected:
    Snapshots()
    {
        MaterialDesc ice;
        ice.dynamicFriction = 0.05f;
        ice.restitutionCombineMode = CombineMode::Max;
        scene->setMaterial(2, ice);
        scene->setGroupCollisionFlag(1, 5, false);
        scene->setActorGroupPairFlags(0, 2, NotifyOnStartTouch | NotifyOnEndTouch);
        MeshDesc floor;
        floor.points = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
        floor.triangles = {{0, 2, 1}, {0, 3, 2}};
        std::vector<std::uint8_t> cooked;
        cookMesh(floor, cooked);
        ActorDesc mesh;
        mesh.userData = 0x00000011;
        ShapeDesc shape;
        shape.type = ShapeType::Mesh;
        shape.mesh = sdk->createMesh(cooked);
        shape.materialIndex = 2;
        mesh.shapes.push_back(shape);
        scene->createActor(mesh);
        Actor* zone = box({5, 1, 5}, {1, 1, 1}, false, 6, 0x00000012);
        // Turns the solid box into a trigger by setting all bits of the mask in one call.
        zone->shape(0).setFlag(0x43, true);
        moving = box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true, 4, 0x00000013);
        moving->setLinearVelocity({2, 0, 0});
        lamp = box({-3, 4, 0}, {0.2f, 0.2f, 0.2f}, true, 4, 0x01000013);
        JointDesc hinge;
        hinge.type = JointType::Revolute;
        hinge.actors[0] = lamp;
        // One metre above the lamp's centre; the second actor is unset, so the lamp hangs from the
        // world.
        hinge.setGlobalAnchor({-3, 5, 0});
        hinge.userData = 0x02000013;
        scene->createJoint(hinge);
        // Runs 0.1 s first, so the snapshot is taken of a scene in motion and has to carry
        // velocities as well as poses.
        run(8);
    }

    Actor* moving = nullptr;
    Actor* lamp = nullptr;
};

// Finds an actor by its id, since pointers differ between the source scene and its copy. Gives
// null when none matches, and the first one when ids repeat.
Actor* actorWithUserData(Scene& scene, std::uint32_t userData)
{
    for (Actor* a : scene.actors())
        if (a->userData() == userData)
            return a;
    return nullptr;
}

TEST_F(Snapshots, RestoredScenesCarryOnLikeTheOriginal)
{
    std::vector<std::uint8_t> bytes = saveSnapshot(extractSnapshot(*sdk, "savefile"));
    SnapshotCollection loaded;
    ASSERT_TRUE(loadSnapshot(bytes, loaded));
    EXPECT_EQ(loaded.id, "savefile");
    SdkCreateError error;
    // A second SDK with no meshes or scenes: whatever the copy has must come from the snapshot.
    auto fresh = createSdk("bullet", {}, error);
    RecordingNotify notify;
    ASSERT_TRUE(instantiateSnapshot(loaded, *fresh, notify));

    ASSERT_EQ(notify.scenes.size(), 1u);
    Scene& copy = *notify.scenes[0];
    EXPECT_EQ(copy.userData(), 7u);
    // Actors come back in the order they were first made: floor, zone, box, lamp.
    EXPECT_EQ(notify.actors, (std::vector<std::uint32_t>{0x11, 0x12, 0x13, 0x01000013}));
    EXPECT_EQ(notify.joints, (std::vector<std::uint32_t>{0x02000013}));
    EXPECT_FALSE(copy.groupCollisionFlag(5, 1));
    // Both touch flags, set for (0, 2) and read the other way round.
    EXPECT_EQ(copy.actorGroupPairFlags(2, 0), 6u);
    MaterialDesc ice;
    ASSERT_TRUE(copy.material(2, ice));
    EXPECT_EQ(ice.restitutionCombineMode, CombineMode::Max);
    EXPECT_EQ(actorWithUserData(copy, 0x12)->shape(0).flags() & 0x43, 0x43u);
    EXPECT_EQ(fresh->meshes().size(), 1u);

    Actor* twin = actorWithUserData(copy, 0x13);
    EXPECT_NEAR(twin->globalPose().pos.x, moving->globalPose().pos.x, 1e-6f);
    EXPECT_NEAR(twin->linearVelocity().x, moving->linearVelocity().x, 1e-6f);
    // Steps the source and the copy side by side for 0.5 s, so the two are compared at the same
    // moment.
    for (int i = 0; i < 40; ++i) {
        run(1);
        copy.simulate(kStep);
        copy.fetchResults(true);
    }
    // Looser than the check right after the restore, as small differences may grow over 40 steps.
    EXPECT_NEAR(twin->globalPose().pos.x, moving->globalPose().pos.x, 0.02f);
    Actor* lampTwin = actorWithUserData(copy, 0x01000013);
    // Without its restored hinge the lamp's twin would have fallen more than a metre in that time.
    EXPECT_NEAR(length(lampTwin->globalPose().pos - lamp->globalPose().pos), 0.0f, 0.02f);
}

TEST_F(Snapshots, EveryTruncationIsRefused)
{
    std::vector<std::uint8_t> bytes = saveSnapshot(extractSnapshot(*sdk, "savefile"));
    SnapshotCollection loaded;
    // Tries prefix lengths 0, 7, 14 and so on; none may load.
    for (std::size_t n = 0; n < bytes.size(); n += 7)
        EXPECT_FALSE(loadSnapshot(std::span(bytes).first(n), loaded)) << n;
    // A whole snapshot with one byte more must fail too, so loading has to use up its input
    // exactly.
    bytes.push_back(0);
    EXPECT_FALSE(loadSnapshot(bytes, loaded)); // trailing bytes
}

TEST(SnapshotFormat, HugeCountsFailBeforeAllocating)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter w(bytes);
    w.u32(0x53504D51);
    w.u32(1);
    w.string("savefile");
    // Promises 4294967295 meshes with not one byte behind the count. A loader that made room
    // before checking what is left would ask for that many entries.
    w.u32(0xffffffffu); // meshes
    SnapshotCollection loaded;
    EXPECT_FALSE(loadSnapshot(bytes, loaded));
}

TEST(SnapshotFormat, RestoredTimingIsBounded)
{
    // Timing as it is saved, then as it must come back. The bounds are applied on the way through
    // saving and loading, not by the descriptor itself.
    struct Case {
        float step;
        std::uint32_t iterations;
        float restoredStep;
        std::uint32_t restoredIterations;
    };
    const Case cases[] = {
        {0.0125f, 32, 0.0125f, 32},                         // the game's own timing is kept
        {1e-30f, 0xffffffffu, kMinRestoredTimestep, 32},    // four billion steps per fetch
        {1e30f, 8, kMaxRestoredTimestep, 8},
        {0.0f, 8, 0.0f, 8},                                 // left for the descriptor to refuse
    };
    for (const Case& c : cases) {
        SnapshotCollection saved;
        saved.scenes.emplace_back();
        saved.scenes[0].desc = gameSceneDesc();
        saved.scenes[0].desc.maxTimestep = c.step;
        saved.scenes[0].desc.maxIter = c.iterations;
        SnapshotCollection loaded;
        ASSERT_TRUE(loadSnapshot(saveSnapshot(saved), loaded)) << c.step;
        // Exact comparison is right here: the value is either passed through or replaced by the
        // bound itself.
        EXPECT_EQ(loaded.scenes[0].desc.maxTimestep, c.restoredStep) << c.step;
        EXPECT_EQ(loaded.scenes[0].desc.maxIter, c.restoredIterations) << c.step;
    }
}

TEST(SnapshotFormat, ARestoredSceneWithTheTinyStepFetchesInBoundedSteps)
{
    SnapshotCollection saved;
    saved.scenes.emplace_back();
    saved.scenes[0].desc = gameSceneDesc();
    saved.scenes[0].desc.maxTimestep = 1e-30f;
    saved.scenes[0].desc.maxIter = 0xffffffffu;
    SnapshotCollection loaded;
    ASSERT_TRUE(loadSnapshot(saveSnapshot(saved), loaded));
    SdkCreateError error;
    auto sdk = createSdk("bullet", {}, error);
    RecordingNotify notify;
    ASSERT_TRUE(instantiateSnapshot(loaded, *sdk, notify));
    ASSERT_EQ(notify.scenes.size(), 1u);
    ActorDesc ball;
    ball.hasBody = true;
    ball.body.mass = 1.0f;
    ShapeDesc sphere;
    sphere.type = ShapeType::Sphere;
    sphere.radius = 0.5f;
    ball.shapes.push_back(sphere);
    Actor* actor = notify.scenes[0]->createActor(ball);
    ASSERT_NE(actor, nullptr);
    // One second would need 1000 steps of 1 ms; the limit of 32 iterations cuts it off.
    notify.scenes[0]->simulate(1.0f);
    ASSERT_TRUE(notify.scenes[0]->fetchResults(true)); // 32 steps of 1 ms, not 2^32 - 1 tiny ones
    // Velocity first, then position: step n falls g n dt^2.
    const float fallen = -actor->globalPose().pos.y;
    // The sum 1 + 2 + ... + 32 is 528, so the ball falls 9.81 * 528 millionths of a metre, about
    // 5.2 mm.
    EXPECT_NEAR(fallen, 9.81f * 1e-6f * (32 * 33 / 2), 0.0005f);
}

TEST(SnapshotFormat, BrokenReferencesAreNotInstantiated)
{
    SnapshotCollection c;
    SnapshotScene scene;
    scene.desc = gameSceneDesc();
    SnapshotActor actor;
    actor.desc.shapes.push_back(ShapeDesc{});
    // One entry per shape, an index into the collection's meshes. That list is empty here, so 3
    // points at nothing.
    actor.shapeMeshes.push_back(3); // no such mesh
    scene.actors.push_back(actor);
    c.scenes.push_back(scene);
    SdkCreateError error;
    auto sdk = createSdk("bullet", {}, error);
    SnapshotNotify notify;
    EXPECT_FALSE(instantiateSnapshot(c, *sdk, notify));
    // Removes the first fault, as -1 means the shape has no mesh. The second refusal is then down
    // to the joint.
    c.scenes[0].actors[0].shapeMeshes[0] = -1;
    SnapshotJoint joint;
    joint.actorIndices[0] = 5; // no such actor
    c.scenes[0].joints.push_back(joint);
    EXPECT_FALSE(instantiateSnapshot(c, *sdk, notify));
}

// Makes a saved actor with one sphere, a body of mass 1 and no mesh. The tests break one value of
// it at a time.
SnapshotActor ball(const char* name, std::uint32_t userData)
{
    SnapshotActor a;
    a.desc.name = name;
    a.desc.userData = userData;
    a.desc.hasBody = true;
    a.desc.body.mass = 1.0f;
    ShapeDesc sphere;
    sphere.type = ShapeType::Sphere;
    sphere.radius = 0.5f;
    a.desc.shapes.push_back(sphere);
    a.shapeMeshes.push_back(-1);
    return a;
}

// Makes a joint between two places in the scene's actor list; -1 on a side stands for no actor
// there.
SnapshotJoint jointOn(std::int32_t a, std::int32_t b, std::uint32_t userData)
{
    SnapshotJoint j;
    j.desc.type = JointType::Spherical;
    j.desc.userData = userData;
    j.actorIndices[0] = a;
    j.actorIndices[1] = b;
    return j;
}

TEST(SnapshotFormat, UnsoundActorsAndTheirJointsAreTakenOutAlone)
{
    const float inf = std::numeric_limits<float>::infinity();
    SnapshotCollection c;
    c.scenes.emplace_back();
    SnapshotScene& scene = c.scenes[0];
    scene.actors = {ball("a", 1), ball("b", 2), ball("c", 3), ball("d", 4)};
    // Not a number in b's position and an infinite spin on c: both values make an actor unsound,
    // wherever in it they are found.
    scene.actors[1].desc.globalPose.pos.y = std::numeric_limits<float>::quiet_NaN();
    scene.actors[2].angularVelocity.z = -inf;
    // Joint 10 touches b and joint 13 touches c, so both must go. Joints 11 and 12 touch only a
    // and d and must stay.
    scene.joints = {jointOn(0, 1, 10), jointOn(0, 3, 11), jointOn(3, -1, 12), jointOn(2, -1, 13)};
    EXPECT_EQ(dropUnsoundActors(c), (std::vector<std::string>{"b", "c"}));
    ASSERT_EQ(scene.actors.size(), 2u);
    EXPECT_EQ(scene.actors[1].desc.name, "d");
    ASSERT_EQ(scene.joints.size(), 2u);
    EXPECT_EQ(scene.joints[0].desc.userData, 11u);
    // With b and c gone, d moves from index 3 to index 1. The kept joints must follow: (0, 3)
    // becomes (0, 1) and (3, -1) becomes (1, -1), where -1 is left alone.
    EXPECT_EQ(scene.joints[0].actorIndices[1], 1);
    EXPECT_EQ(scene.joints[1].actorIndices[0], 1);
    EXPECT_EQ(scene.joints[1].actorIndices[1], -1);
    // A second pass finds nothing more to take out.
    EXPECT_TRUE(dropUnsoundActors(c).empty());
}

// One actor the SDK will not make is left out with the joint on it; the rest are made.
TEST(SnapshotFormat, AnActorTheSdkRefusesIsLeftOutAlone)
{
    SnapshotCollection c;
    c.scenes.emplace_back();
    c.scenes[0].desc = gameSceneDesc();
    c.scenes[0].actors = {ball("a", 1), ball("b", 2), ball("c", 3)};
    // A finite but negative mass: the check before building lets it through, and only the SDK
    // turns the actor down.
    c.scenes[0].actors[1].desc.body.mass = -1.0f;
    // The indices refer to the saved list. Joint 11 names c as 2 although c is only the second
    // actor made, so a restore must not count by what was created.
    c.scenes[0].joints = {jointOn(0, 1, 10), jointOn(0, 2, 11)};
    EXPECT_TRUE(snapshotBuildable(c));
    SdkCreateError error;
    auto sdk = createSdk("bullet", {}, error);
    RecordingNotify notify;
    // Still a success: a refused actor is reported by name and does not stop the restore.
    ASSERT_TRUE(instantiateSnapshot(c, *sdk, notify));
    EXPECT_EQ(notify.refused, std::vector<std::string>{"b"});
    EXPECT_EQ(notify.actors, (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(notify.joints, std::vector<std::uint32_t>{11});
}

TEST(SnapshotFormat, WhatWouldFailAWholeRestoreIsFoundBeforeAnySdk)
{
    // Gives a fresh, valid collection for each case, so each refusal below has a single cause.
    const auto withScene = [] {
        SnapshotCollection c;
        c.scenes.emplace_back();
        c.scenes[0].desc = gameSceneDesc();
        c.scenes[0].actors = {ball("a", 1)};
        return c;
    };
    EXPECT_TRUE(snapshotBuildable(withScene()));
    SnapshotCollection badMesh = withScene();
    badMesh.meshes.emplace_back(); // no points
    SnapshotCollection badScene = withScene();
    badScene.scenes[0].desc.gravity.x = std::numeric_limits<float>::quiet_NaN();
    SnapshotCollection badMaterial = withScene();
    badMaterial.scenes[0].materials.push_back({3, {}});
    // A restitution of 2 is refused in advance, so one such material fails the whole snapshot.
    badMaterial.scenes[0].materials[0].desc.restitution = 2.0f;
    SnapshotCollection badMeshIndex = withScene();
    // Even index 0 is out of range while the collection has no meshes.
    badMeshIndex.scenes[0].actors[0].shapeMeshes[0] = 0;
    SnapshotCollection badJoint = withScene();
    // The scene has one actor, at index 0, so the joint's second side points past the end.
    badJoint.scenes[0].joints = {jointOn(0, 1, 10)};
    for (const SnapshotCollection* c : {&badMesh, &badScene, &badMaterial, &badMeshIndex, &badJoint})
        EXPECT_FALSE(snapshotBuildable(*c));
}

} // namespace
} // namespace qm::phys::test
