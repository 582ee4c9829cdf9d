// 200 boxes dropped on a floor, stepped 0.0125 s at a time through the engine's physics
// scene and through Bullet directly with the same bodies and steps. After the benchmarks
// it prints the ratio of the two (the engine's layer should cost at most 1.2 times Bullet).
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/session/LoadingSession.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "platform/physics/Scene.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceContext.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace qm;

constexpr int kBodies = 200;
constexpr int kSteps = 240;
constexpr float kStep = 0.0125f;
constexpr float kHalf = 0.5f;
constexpr float kSkin = 0.0025f;

// Body i of the stack: ten columns of twenty, a little apart so they settle as they land.
phys::Vec3 bodyPosition(int i)
{
    return {float(i % 10) * 1.2f - 6.0f, 1.0f + float(i / 10) * 1.1f, float((i / 10) % 2) * 0.3f};
}

class NoSession : public LoadingSession {
public:
    void updateProgress(int32_t, float) override {}
    std::recursive_mutex& loaderLock() override { return lock_; }

private:
    std::recursive_mutex lock_;
};

// The engine's side: its physics system, one scene, the bodies as actors.
struct EngineWorld {
    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    NoSession session;
    ResourceContext context{db, clocks, session};
    PhysicsSystem system{db, context};
    PhysicsScene scene{"bench", &system};

    EngineWorld()
    {
        scene.createNxScene(true, false);
        phys::ActorDesc floor;
        phys::ShapeDesc ground;
        ground.dimensions = {50, 0.5f, 50};
        ground.skinWidth = kSkin;
        floor.shapes.push_back(ground);
        floor.globalPose.pos = {0, -0.5f, 0};
        scene.nxScene()->createActor(floor);
        for (int i = 0; i < kBodies; ++i) {
            phys::ActorDesc box;
            phys::ShapeDesc shape;
            shape.dimensions = {kHalf, kHalf, kHalf};
            shape.skinWidth = kSkin;
            box.shapes.push_back(shape);
            box.hasBody = true;
            box.body.mass = 1.0f;
            box.body.angularDamping = 0.05f;
            box.globalPose.pos = bodyPosition(i);
            box.group = 4;
            scene.nxScene()->createActor(box);
        }
    }
    ~EngineWorld()
    {
        scene.releaseScene();
        system.releaseSdk();
    }
    void run()
    {
        FrameTimeStep step;
        step.game.step = kStep;
        for (int i = 0; i < kSteps; ++i) {
            scene.simulate(step);
            scene.fetchResults();
        }
    }
};

// Bullet alone, with the same world, bodies and steps.
struct BulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btBoxShape boxShape{btVector3(kHalf, kHalf, kHalf)};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    BulletWorld()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        groundShape.setMargin(kSkin);
        boxShape.setMargin(kSkin);
        add(groundShape, 0.0f, {0, -0.5f, 0});
        for (int i = 0; i < kBodies; ++i)
            add(boxShape, 1.0f, bodyPosition(i));
    }
    ~BulletWorld()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
    void add(btBoxShape& shape, float mass, phys::Vec3 at)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0)
            shape.calculateLocalInertia(mass, inertia);
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(at.x, at.y, at.z));
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform = start;
        info.m_angularDamping = mass > 0 ? 0.05f : 0.0f;
        info.m_friction = 0.5f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    void run()
    {
        for (int i = 0; i < kSteps; ++i)
            world.stepSimulation(kStep, 0, kStep);
    }
};

template <class World>
void stepWorld(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        world->run();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(stepWorld<EngineWorld>)->Name("engine_200_bodies")->Unit(benchmark::kMillisecond);
BENCHMARK(stepWorld<BulletWorld>)->Name("bullet_200_bodies")->Unit(benchmark::kMillisecond);

// The best of a few runs, in seconds.
template <class World>
double bestRun(int runs)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        World world;
        const auto start = std::chrono::steady_clock::now();
        world.run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double engine = bestRun<EngineWorld>(5);
    const double bullet = bestRun<BulletWorld>(5);
    std::printf("engine %.2f ms, bullet %.2f ms, ratio %.3f (goal: at most 1.2)\n", engine * 1e3, bullet * 1e3,
                engine / bullet);
    benchmark::Shutdown();
    qm::Log::setCurrent(nullptr);
    return 0;
}
