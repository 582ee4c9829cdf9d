/*
 * Builds the SDK, scene and actors that the physics tests share. The constructor makes a Bullet
 * SDK that reports into the fixture's output, then one scene from gameSceneDesc(). The helpers
 * turn a few arguments into actor descriptors, and run() drives the scene in fixed steps.
 */
#include "PhysicsFixture.h"

namespace qm::phys::test {

SceneDesc gameSceneDesc()
{
    SceneDesc desc;
    desc.gravity = {0, -9.81f, 0};
    desc.maxTimestep = 0.0125f;
    desc.maxIter = 32;
    desc.userData = 7;
    return desc;
}

PhysicsFixture::PhysicsFixture()
{
    SdkCreateError error;
    sdk = createSdk("bullet", {0x02070200, &output}, error);
    EXPECT_EQ(error, SdkCreateError::None);
    scene = sdk->createScene(gameSceneDesc());
}

Actor* PhysicsFixture::box(Vec3 pos, Vec3 half, bool dynamic, std::uint16_t group, std::uint32_t userData)
{
    ActorDesc desc;
    desc.globalPose.pos = pos;
    // Without a body the actor is static; the mass set next matters only for dynamic boxes.
    desc.hasBody = dynamic;
    desc.body.mass = 2.0f;
    desc.group = group;
    desc.userData = userData;
    ShapeDesc shape;
    shape.dimensions = half;
    shape.group = group;
    shape.userData = userData;
    desc.shapes.push_back(shape);
    return scene->createActor(desc);
}

Actor* PhysicsFixture::sphere(Vec3 pos, float radius, std::uint16_t group)
{
    ActorDesc desc;
    desc.globalPose.pos = pos;
    desc.hasBody = true;
    desc.body.mass = 1.0f;
    desc.group = group;
    ShapeDesc shape;
    shape.type = ShapeType::Sphere;
    shape.radius = radius;
    shape.group = group;
    desc.shapes.push_back(shape);
    return scene->createActor(desc);
}

// Centre at -0.5 with half height 0.5 puts the top face at y = 0.
Actor* PhysicsFixture::ground(std::uint16_t group) { return box({0, -0.5f, 0}, {50, 0.5f, 50}, false, group); }

void PhysicsFixture::run(int steps)
{
    for (int i = 0; i < steps; ++i) {
        scene->simulate(kStep);
        scene->flushStream();
        // A failed ASSERT returns from run() only; the calling test goes on.
        ASSERT_TRUE(scene->fetchResults(true));
    }
}

} // namespace qm::phys::test
