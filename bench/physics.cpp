// 200 boxes dropped on a floor, stepped 0.0125 s at a time through the engine's physics
// scene and through Bullet directly with the same bodies, materials and steps. Both sides
// must end with the same box positions; goal: the engine's layer at most 1.1 times Bullet.
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/session/LoadingSession.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Scene.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceContext.h"

#include "BenchReport.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace qm;

constexpr int kBodies = 200;
constexpr int kSteps = 240;
constexpr int kSliceSteps = 8;
constexpr float kStep = 0.0125f;
constexpr float kHalf = 0.5f;
constexpr float kSkin = 0.0025f;
constexpr std::uint16_t kDynamicGroup = 4; // collides with the static group 0
// The engine's default material: friction 0.5, restitution 0, both averaged in a contact.
constexpr float kFriction = 0.5f;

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
    std::vector<phys::Actor*> boxes;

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
            shape.group = kDynamicGroup; // the shape's group is the one collisions filter on
            box.shapes.push_back(shape);
            box.hasBody = true;
            box.body.mass = 1.0f;
            box.body.angularDamping = 0.05f;
            box.globalPose.pos = bodyPosition(i);
            box.group = kDynamicGroup;
            boxes.push_back(scene.nxScene()->createActor(box));
        }
    }
    ~EngineWorld()
    {
        scene.releaseScene();
        system.releaseSdk();
    }
    void run(int steps)
    {
        FrameTimeStep step;
        step.game.step = kStep;
        for (int i = 0; i < steps; ++i) {
            scene.simulate(step);
            scene.fetchResults();
        }
    }
    std::vector<phys::Vec3> positions() const
    {
        std::vector<phys::Vec3> out;
        for (const phys::Actor* box : boxes)
            out.push_back(box->globalPose().pos);
        return out;
    }
};

// Bullet's own combiners multiply; the engine's default material averages both values.
btScalar averaged(const btCollisionObject* a, const btCollisionObject* b)
{
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar averagedRestitution(const btCollisionObject* a, const btCollisionObject* b)
{
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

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
        info.m_friction = kFriction;
        info.m_restitution = 0.0f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    void run(int steps)
    {
        const auto friction = gCalculateCombinedFrictionCallback;
        const auto restitution = gCalculateCombinedRestitutionCallback;
        gCalculateCombinedFrictionCallback = averaged;
        gCalculateCombinedRestitutionCallback = averagedRestitution;
        for (int i = 0; i < steps; ++i)
            world.stepSimulation(kStep, 0, kStep);
        gCalculateCombinedFrictionCallback = friction;
        gCalculateCombinedRestitutionCallback = restitution;
    }
    std::vector<phys::Vec3> positions() const
    {
        std::vector<phys::Vec3> out;
        for (size_t i = 1; i < bodies.size(); ++i) {
            const btVector3& p = bodies[i]->getWorldTransform().getOrigin();
            out.push_back({p.x(), p.y(), p.z()});
        }
        return out;
    }
};

// The boxes must rest on the floor and end where Bullet alone puts them.
bool sameEnd(const std::vector<phys::Vec3>& engine, const std::vector<phys::Vec3>& bullet)
{
    double engineHeight = 0, bulletHeight = 0, worst = 0;
    for (size_t i = 0; i < engine.size() && i < bullet.size(); ++i) {
        engineHeight += engine[i].y / double(engine.size());
        bulletHeight += bullet[i].y / double(bullet.size());
        worst = std::max({worst, std::fabs(double(engine[i].x - bullet[i].x)),
                          std::fabs(double(engine[i].y - bullet[i].y)),
                          std::fabs(double(engine[i].z - bullet[i].z))});
    }
    std::printf("mean box height: engine %.3f m, bullet %.3f m; largest position difference %.4f m\n", engineHeight,
                bulletHeight, worst);
    return bench::check(engine.size() == size_t(kBodies) && bullet.size() == size_t(kBodies),
                        "both sides step 200 boxes") &&
        bench::check(bulletHeight > 0.4, "the boxes rest on the floor") &&
        bench::check(worst < 0.01, "the engine's boxes end where Bullet's do");
}

} // namespace

int main()
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    constexpr int kRepeats = 9;
    std::vector<double> engineTimes, bulletTimes, ratios;
    bool same = true;
    for (int r = 0; r < kRepeats; ++r) {
        EngineWorld engine;
        BulletWorld bullet;
        // The sides take turns on slices of a few steps, each going first in every other
        // slice, so that a change in the machine's speed lasting a fraction of a second
        // falls on both.
        double e = 0.0, b = 0.0;
        for (int done = 0, slice = 0; done < kSteps; done += kSliceSteps, ++slice) {
            const int steps = std::min(kSliceSteps, kSteps - done);
            if (slice % 2 == 0) {
                e += bench::secondsOf([&] { engine.run(steps); });
                b += bench::secondsOf([&] { bullet.run(steps); });
            } else {
                b += bench::secondsOf([&] { bullet.run(steps); });
                e += bench::secondsOf([&] { engine.run(steps); });
            }
        }
        engineTimes.push_back(e / kSteps);
        bulletTimes.push_back(b / kSteps);
        ratios.push_back(e / b);
        if (r == 0)
            same = sameEnd(engine.positions(), bullet.positions());
    }
    const bench::Spread ratio = bench::spreadOf(ratios);
    std::printf("per step: engine %s ms, bullet %s ms\n", bench::formatSpread(bench::spreadOf(engineTimes), "%.3f", 1e3).c_str(),
                bench::formatSpread(bench::spreadOf(bulletTimes), "%.3f", 1e3).c_str());
    if (same)
        bench::printGoal("physics", bench::formatSpread(ratio, "%.2fx") + " raw Bullet", "<= 1.10x raw Bullet",
                         ratio.median <= 1.10);
    qm::Log::setCurrent(nullptr);
    return bench::exitCode();
}
