// Small bodies dropped onto a floor of two large triangles come to rest on it: a body whose
// fall in one step is longer than it is thick must not pass through the floor, and one
// resting there must not sink through it.
#include "PhysicsTestFixture.h"

#include "physics/PhysicsModel.h"
#include "physics/RigitBounds.h"
#include "platform/physics/Actor.h"

#include <algorithm>
#include <cmath>

namespace qm::test {
namespace {

using SmallBodyDrop = PhysicsTestFixture;

struct Drop {
    std::string name;
    RigitType type;
    Vector3 half; // as built
    float mass;
    float height;
};

std::unique_ptr<KzPhysicsRigit> bodyFor(const Drop& drop, Vector3 at)
{
    std::unique_ptr<KzPhysicsRigit> body;
    if (drop.type == RigitType::Sphere) {
        auto sphere = std::make_unique<KzPhysicsRigit_SPHERE>();
        sphere->sphereRadius = drop.half.x / std::sqrt(3.0f); // a scale of (1, 1, 1) builds √3 × radius
        body = std::move(sphere);
    } else {
        auto box = std::make_unique<KzPhysicsRigit_BOX>();
        box->size = drop.half;
        body = std::move(box);
    }
    body->id = "body";
    body->mass = drop.mass;
    body->materials = {"stone"};
    body->rigitToParent.translation = at;
    return body;
}

// Boxes and spheres from the least size to 10 cm, as light as the bounds let them be and of
// 1 kg, and a coin 1 mm thick, each dropped at three places of the floor from 2 m and 10 m:
// each lies on the floor through the last second (its centre between half and twice its half
// height up; the smallest sphere keeps a skin of a quarter millimetre).
TEST_F(SmallBodyDrop, SmallBodiesDroppedOntoTheFloorRestOnIt)
{
    std::vector<Drop> drops;
    for (float height : {2.0f, 10.0f}) {
        for (float mass : {kMinRigitMass, 1.0f}) {
            for (float half : {kMinRigitSize, 0.001f, 0.005f, 0.01f, 0.05f, 0.1f})
                for (RigitType type : {RigitType::Box, RigitType::Sphere})
                    drops.push_back({type == RigitType::Box ? "box" : "sphere", type, {half, half, half}, mass, height});
            drops.push_back({"coin", RigitType::Box, {0.01f, kMinRigitSize, 0.01f}, mass, height});
        }
    }
    std::vector<PackageWriter::File> files;
    KzPhysicsModelData floor;
    floor.rigits.push_back(floorRigit("ground", 20, {"stone"}));
    for (auto& f : modelFiles("floor", floor))
        files.push_back(f);
    std::vector<std::string> names;
    for (size_t i = 0; i < drops.size() * 3; ++i) {
        const Drop& drop = drops[i / 3];
        // Spread over the floor, away from each other and from its diagonal.
        const Vector3 at{-19.0f + 38.0f * float((i * 37) % 101) / 101.0f, drop.height,
                         -19.0f + 38.0f * float((i * 53) % 103) / 103.0f};
        KzPhysicsModelData data;
        data.rigits.push_back(bodyFor(drop, at));
        names.push_back(drop.name + std::to_string(i));
        for (auto& f : modelFiles(names.back(), data))
            files.push_back(f);
    }
    ASSERT_TRUE(build(files));
    ASSERT_NE(scene->createPhysicsModel("floor"), nullptr);
    std::vector<PhysicsModel*> bodies;
    for (const std::string& name : names) {
        bodies.push_back(scene->createPhysicsModel(name.c_str()));
        ASSERT_NE(bodies.back(), nullptr) << name;
    }
    const int steps = 480, lastSecond = 80;
    std::vector<float> low(bodies.size(), 1e9f), high(bodies.size(), -1e9f);
    for (int step = 0; step < steps; ++step) {
        run(1);
        if (step < steps - lastSecond)
            continue;
        for (size_t i = 0; i < bodies.size(); ++i) {
            const float y = bodies[i]->elements()[0].actor->globalPose().pos.y;
            low[i] = std::min(low[i], y);
            high[i] = std::max(high[i], y);
        }
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Drop& drop = drops[i / 3];
        EXPECT_GE(low[i], 0.5f * drop.half.y) << names[i] << " half " << drop.half.y << " mass " << drop.mass
                                              << " from " << drop.height;
        EXPECT_LE(high[i], 2.0f * drop.half.y) << names[i] << " half " << drop.half.y << " mass " << drop.mass
                                               << " from " << drop.height;
    }
}

} // namespace
} // namespace qm::test
