// Small bodies dropped onto a floor of two large triangles come to rest on it: a body whose
// fall in one step is longer than it is thick must not pass through the floor, and one
// resting there must not sink through it.
#include "PhysicsTestFixture.h"

#include "physics/PhysicsModel.h"
#include "physics/RigitBounds.h"
#include "platform/physics/Actor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <numbers>

namespace qm::test {
namespace {

using SmallBodyDrop = PhysicsTestFixture;

constexpr float kLying = std::numbers::pi_v<float> / 2;

struct Drop {
    std::string name;
    RigitType type;
    Vector3 half; // as built; a capsule's radius, half its height and its radius
    float mass;
    float height;
    float tilt = 0.0f; // a capsule's turn about z, in radians
};

// Rows of a turn by `angle` about z.
Matrix3 turnAboutZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix3 m;
    m.row[0] = {c, s, 0};
    m.row[1] = {-s, c, 0};
    return m;
}

std::unique_ptr<KzPhysicsRigit> bodyFor(const Drop& drop, Vector3 at)
{
    std::unique_ptr<KzPhysicsRigit> body;
    if (drop.type == RigitType::Sphere) {
        auto sphere = std::make_unique<KzPhysicsRigit_SPHERE>();
        sphere->sphereRadius = drop.half.x / std::sqrt(3.0f); // a scale of (1, 1, 1) builds √3 × radius
        body = std::move(sphere);
    } else if (drop.type == RigitType::Capsule) {
        auto capsule = std::make_unique<KzPhysicsRigit_CAPSULE>();
        capsule->capsuleRadius = drop.half.x;
        capsule->capsuleHeight = 2.0f * drop.half.y;
        capsule->rigitToParent.rotation = turnAboutZ(drop.tilt);
        body = std::move(capsule);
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

// Boxes, spheres and capsules from the least size to 10 cm, as light as the bounds let them be
// and of 1 kg, and a coin 1 mm thick, each dropped at three places of the floor from 2 m and
// 10 m: each lies on the floor through the last second (a box's or sphere's centre between
// half and twice its half height up; the smallest sphere keeps a skin of a quarter
// millimetre).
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
    // Capsules short and long, dropped lying and leaning over.
    for (float height : {2.0f, 10.0f})
        for (float mass : {kMinRigitMass, 1.0f})
            for (float radius : {kMinRigitSize, 0.001f, 0.002f, 0.005f, 0.01f, 0.05f})
                for (float length : {1.0f, 5.0f})
                    for (float tilt : {0.5f, kLying})
                        drops.push_back({"capsule", RigitType::Capsule, {radius, length * radius, radius}, mass,
                                         height, tilt});
    std::vector<PackageWriter::File> files;
    KzPhysicsModelData floor;
    floor.rigits.push_back(floorRigit("ground", 20, {"stone"}));
    for (auto& f : modelFiles("floor", floor))
        files.push_back(f);
    // Places on a grid over the floor, a metre and a half apart and away from its diagonal.
    std::vector<std::pair<float, float>> places;
    constexpr int kGrid = 24;
    for (int row = 0; row < kGrid; ++row)
        for (int column = 0; column < kGrid; ++column) {
            const float x = -19.0f + 38.0f * (float(column) + 0.5f) / kGrid;
            const float z = -19.0f + 38.0f * (float(row) + 0.5f) / kGrid;
            if (std::fabs(x - z) > 1.0f)
                places.emplace_back(x, z);
        }
    ASSERT_GE(places.size(), drops.size() * 3);
    std::vector<std::string> names;
    for (size_t i = 0; i < drops.size() * 3; ++i) {
        const Drop& drop = drops[i / 3];
        const Vector3 at{places[i].first, drop.height, places[i].second};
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
    constexpr float kStill = 0.05f; // m/s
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
        const std::string what = names[i] + " half " + std::to_string(drop.half.y) + " mass "
            + std::to_string(drop.mass) + " from " + std::to_string(drop.height);
        if (drop.type != RigitType::Capsule) {
            EXPECT_GE(low[i], 0.5f * drop.half.y) << what;
            EXPECT_LE(high[i], 2.0f * drop.half.y) << what;
            continue;
        }
        // A capsule stays above the floor, lying or standing, and one dropped lying, with
        // nothing to roll it, comes to rest.
        const float radius = drop.half.x;
        EXPECT_GT(low[i], 0.0f) << what;
        EXPECT_LE(high[i], 2.0f * (radius + drop.half.y)) << what;
        const phys::Vec3 v = bodies[i]->elements()[0].actor->linearVelocity();
        if (drop.tilt == kLying)
            EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), kStill) << what;
    }
}

} // namespace
} // namespace qm::test
