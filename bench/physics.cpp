// 200 boxes dropped on a floor, stepped 0.0125 s at a time through the engine's physics
// scene and through Bullet directly with the same bodies, materials and steps, in a new scene
// for each of nine repeats. The sides take turns on slices of eight steps.
// Checks, in every repeat: after every slice each box's pose (its centre and a corner) is the
// same on both sides, and at the end the boxes rest on the floor.
// Goal: the engine's layer at most 1.1 times Bullet.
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
    // Each box's centre and its corner (+x, +y, +z).
    std::vector<phys::Vec3> poses() const
    {
        std::vector<phys::Vec3> out;
        for (const phys::Actor* box : boxes) {
            const phys::Pose pose = box->globalPose();
            out.push_back(pose.pos);
            out.push_back(phys::transformPoint(pose, {kHalf, kHalf, kHalf}));
        }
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
    std::vector<phys::Vec3> poses() const
    {
        std::vector<phys::Vec3> out;
        for (size_t i = 1; i < bodies.size(); ++i) {
            const btTransform& t = bodies[i]->getWorldTransform();
            const btVector3& p = t.getOrigin();
            const btVector3 c = t * btVector3(kHalf, kHalf, kHalf);
            out.push_back({p.x(), p.y(), p.z()});
            out.push_back({c.x(), c.y(), c.z()});
        }
        return out;
    }
};

// The largest difference between the sides' centres and corners; infinite when they hold
// other counts.
double largestDifference(const std::vector<phys::Vec3>& engine, const std::vector<phys::Vec3>& bullet)
{
    if (engine.size() != bullet.size() || engine.size() != size_t(2 * kBodies))
        return INFINITY;
    double worst = 0;
    for (size_t i = 0; i < engine.size(); ++i)
        worst = std::max({worst, std::fabs(double(engine[i].x - bullet[i].x)),
                          std::fabs(double(engine[i].y - bullet[i].y)),
                          std::fabs(double(engine[i].z - bullet[i].z))});
    return std::isnan(worst) ? INFINITY : worst;
}

double meanHeight(const std::vector<phys::Vec3>& poses)
{
    double height = 0;
    for (size_t i = 0; i < poses.size(); i += 2)
        height += poses[i].y / double(kBodies);
    return height;
}

} // namespace

int main()
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    constexpr int kRepeats = 9;
    std::vector<double> engineTimes, bulletTimes, ratios;
    int differingSlices = 0, slices = 0, unsettled = 0;
    double worst = 0, engineHeight = 0, bulletHeight = 0;
    for (int r = 0; r < kRepeats; ++r) {
        EngineWorld engine;
        BulletWorld bullet;
        // The sides take turns on slices of a few steps, each going first in every other
        // slice, so that a change in the machine's speed lasting a fraction of a second
        // falls on both. After each slice, untimed, the poses of both.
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
            const double difference = largestDifference(engine.poses(), bullet.poses());
            worst = std::max(worst, difference);
            differingSlices += !(difference < 0.01);
            ++slices;
        }
        engineTimes.push_back(e / kSteps);
        bulletTimes.push_back(b / kSteps);
        ratios.push_back(e / b);
        engineHeight = meanHeight(engine.poses());
        bulletHeight = meanHeight(bullet.poses());
        unsettled += !(engineHeight > 0.4 && bulletHeight > 0.4);
    }
    std::printf("mean box height at the end of the last repeat: engine %.3f m, bullet %.3f m; largest difference of "
                "a box's centre or corner after a slice, in any repeat: %.4f m\n",
                engineHeight, bulletHeight, worst);
    const bool same =
        bench::check(differingSlices == 0, "after " + std::to_string(differingSlices) + " of " +
                                               std::to_string(slices) +
                                               " slices of all repeats a box's pose differs between the sides") &&
        bench::check(unsettled == 0, "the boxes rest on the floor at the end of every repeat (" +
                                         std::to_string(unsettled) + " repeats otherwise)");
    const bench::Spread ratio = bench::spreadOf(ratios);
    std::printf("per step: engine %s ms, bullet %s ms\n", bench::formatSpread(bench::spreadOf(engineTimes), "%.3f", 1e3).c_str(),
                bench::formatSpread(bench::spreadOf(bulletTimes), "%.3f", 1e3).c_str());
    if (same)
        bench::printGoal("physics", bench::formatSpread(ratio, "%.2fx") + " raw Bullet", "<= 1.10x raw Bullet",
                         ratio.median <= 1.10);
    qm::Log::setCurrent(nullptr);
    return bench::exitCode();
}
