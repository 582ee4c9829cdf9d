/*
 * Exercises a whole scene through its life: creation and its failures, push and pop, scheduled
 * updates, member lists, physics and light collection. Most tests make a scene from the package
 * built in SetUp, act on it, and read the result from the log, from counters on the test members,
 * or from the "name:bits" calls those members note. Calls gather across a test, so they are
 * cleared just before the pass under test. A scene is destroyed at the end of its test, before the
 * fixture takes down the physics system it uses.
 */
#include "SceneFixture.h"

#include "camera/SceneCamera.h"
#include "core/time/FrameTimeStep.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "core/stream/MemoryStream.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRelease.h"
#include "physics/KzPhysicsModelData.h"
#include "physics/KzPhysicsRigitTypes.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsScene.h"
#include "scene/sky/Sky.h"
#include "scene/sky/SkyEntry.h"
#include "script/ScriptReleaseQueue.h"

#include <algorithm>
#include <random>

namespace qm::test {
namespace {

class SceneObjectTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Each extra scene lacks one thing: "ghost" has no scene file, "nosky" no sky, and "dark"
        // no default light set, while "badsky" has a sky that breaks off. Each of them therefore
        // stops, or falls back, at a different step of creation.
        ASSERT_TRUE(buildPackage({file(".sky", "ghost", skyFile()), file(".ls", "ghost_default", lightSetFile("g")),
                                  file(".ms4", "nosky", emptyScene("nosky")), file(".ms4", "dark", emptyScene("dark")),
                                  file(".sky", "dark", skyFile()), file(".ms4", "badsky", emptyScene("badsky")),
                                  file(".sky", "badsky", cutShort(skyFile())),
                                  file(".ls", "badsky_default", lightSetFile("b"))}));
    }
    void TearDown() override
    {
        // Clears the releaser that the script call test installs. Doing it here also covers a test
        // that left early on a failed assertion.
        ObjectRelease::setReleaser(nullptr);
        SceneFixture::TearDown();
    }

    static std::vector<uint8_t> cutShort(std::vector<uint8_t> bytes)
    {
        // Half the bytes are far fewer than the sixteen entries a full sky file holds, so the read
        // runs out of data.
        bytes.resize(bytes.size() / 2);
        return bytes;
    }

    GameObject* model(Scene& scene, const std::string& name)
    {
        return scene.createModel("data", name.c_str(), Pose{}, nullptr, 0);
    }

    // The names of the calls with their bits, for the objects given.
    std::vector<std::string> callsOf(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : members.calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    // The scene "town" with a static collision model of one floor quad, and "ghost" without.
    bool buildTownWithGround()
    {
        KzPhysicsModelData ground;
        auto floor = std::make_unique<KzPhysicsRigit_MESH>();
        floor->id = "ground";
        floor->flags = KzPhysicsRigit::STATIC;
        floor->materials = {"stone"};
        floor->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
        // The two triangles share the diagonal from corner 0 to corner 2 and together cover the 10
        // by 10 square at height 0. Both are wound so that their normals point up.
        floor->triangles = {{{0, 2, 1}, 0, 0}, {{0, 3, 2}, 0, 0}};
        ground.rigits.push_back(std::move(floor));
        MemoryStream header, geometry;
        // The package is built only if header and geometry both wrote something; a result of zero
        // or less ends the chain with false.
        return ground.writeHeader(header) > 0 && ground.writeData(geometry) > 0 &&
               buildPackage({file(".fh4", "town", bytesOf(header)), file(".fkz", "town", bytesOf(geometry)),
                             file(".sky", "ghost", skyFile()), file(".ls", "ghost_default", lightSetFile("g"))});
    }

    FrameTimeStep step;
};

TEST_F(SceneObjectTest, CreationFailuresLogTheirMessages)
{
    EXPECT_EQ(makeScene("nosky"), nullptr);
    EXPECT_TRUE(loggedContaining("KzSky [nosky] resource is invalid"));
    EXPECT_TRUE(logged("Required sky settings sky for scene [nosky]"));

    // A sky that cannot be read is refused as a missing one is.
    EXPECT_EQ(makeScene("badsky"), nullptr);
    EXPECT_TRUE(loggedContaining("Fail read sky data [badsky] header"));
    EXPECT_TRUE(logged("Required sky settings sky for scene [badsky]"));

    // "dark" has a good sky, so it gets past the sky check and fails on its light set instead.
    EXPECT_EQ(makeScene("dark"), nullptr);
    EXPECT_TRUE(logged("--------------------- CRITICAL -----------------"));
    EXPECT_TRUE(logged("Required default lightset [dark_default]"));
    EXPECT_TRUE(logged("Can't initialize scene [dark]: light sets not initialized"));
}

// The scene's own collision model stands at the origin without asking the scene for a place;
// a scene without one says so and still initialises; one whose physics scene cannot be made
// does not initialise.
TEST_F(SceneObjectTest, TheSceneCollisionModelIsMadeOrMissedAloud)
{
    ASSERT_TRUE(buildTownWithGround());
    Scene* town = makeScene("town");
    ASSERT_NE(town, nullptr);
    ASSERT_NE(town->physicsScene(), nullptr);
    // The single model is the scene's own collision model, as no other member has been created.
    EXPECT_EQ(town->physicsScene()->models().size(), 1u);
    // Has to be checked before the worldMatrix call below, which logs this very message.
    EXPECT_FALSE(loggedContaining("not support world position property"));
    EXPECT_FALSE(loggedContaining("physics model collisions"));
    Pose pose; // the scene itself has no world position
    EXPECT_FALSE(town->worldMatrix(pose));
    EXPECT_TRUE(loggedContaining("object [town] not support world position property"));
    destroy(town);

    Scene* ghost = makeScene("ghost");
    EXPECT_NE(ghost, nullptr);
    EXPECT_TRUE(logged(" Cannot create scene [ghost] physics model collisions."));
    destroy(ghost);

    // The old SDK is released before the new system replaces the old one. Assigning destroys the
    // old system, so the current pointer must be set again before another scene is made.
    physics->releaseSdk();
    physics = std::make_unique<PhysicsSystem>(db, context, "none");
    PhysicsSystem::setCurrent(physics.get());
    // The same scene initialised above, so its files are not the cause: the system made with
    // "none" gives it no physics scene.
    EXPECT_EQ(makeScene("town"), nullptr);
    EXPECT_TRUE(logged(" Cannot initialize physics scene [town]"));
}

// A scene released while a script call runs (a game over asked from a handler) takes its
// physics scene and collision model out at once: their ids stop resolving and the SDK scene
// goes; the objects wait for the queue's drain, as in the program, whose engine points
// ObjectRelease at the queue.
TEST_F(SceneObjectTest, ASceneReleasedUnderACallLeavesItsPhysicsObjectsToTheDrain)
{
    ObjectRelease::setReleaser(&ScriptReleaseQueue::releaseObject);
    ASSERT_TRUE(buildTownWithGround());
    Scene* town = makeScene("town");
    ASSERT_NE(town, nullptr);
    // This local hides the fixture's physics system of the same name for the rest of the test.
    PhysicsScene* physics = town->physicsScene();
    ASSERT_EQ(physics->models().size(), 1u);
    // Handles are taken while the objects are alive. Later they show that an object is gone from
    // the handle table without its pointer being used.
    const uint32_t physicsHandle = makeObjectHandle(physics);
    const uint32_t groundHandle = physics->models().front();
    auto* ground = static_cast<PhysicsModel*>(resolveObjectHandle(groundHandle));
    ASSERT_NE(ground, nullptr);
    {
        // While this scope lives, released objects are queued rather than deleted. That is why the
        // raw pointers to the physics scene and the ground model can still be read in this block.
        const ScriptCallScope call;
        town->release();
        ScriptReleaseQueue::releaseObject(town);
        EXPECT_EQ(resolveObjectHandle(physicsHandle), nullptr);
        EXPECT_EQ(resolveObjectHandle(groundHandle), nullptr);
        EXPECT_EQ(physics->nxScene(), nullptr);
        EXPECT_TRUE(physics->models().empty());
        EXPECT_FALSE(ground->has(PhysicsModel::INITIALISED));
    }
    // Runs after the call scope has closed. The pointers taken above must not be used from here
    // on.
    ScriptReleaseQueue::drain();
    EXPECT_EQ(ScriptReleaseQueue::pending(), 0u);
    EXPECT_FALSE(loggedContaining("Can't delete physics scene"));
}

TEST_F(SceneObjectTest, AMissingSceneFileGivesADebugSceneWhosePushStopsAfterItsData)
{
    Scene* scene = makeScene("ghost");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(logged("Can't find resource for scene [ghost]. Create debug scene"));
    EXPECT_TRUE(scene->isDebugScene());
    EXPECT_EQ(scene->models().size(), 0u);
    // Even a scene without data has one camera, so it can be pushed and has an active camera to
    // reset.
    EXPECT_EQ(scene->cameraCount(), 1u);
    EXPECT_TRUE(scene->push());
    EXPECT_TRUE(scene->flags() & Scene::kPushed);
    destroy(scene);
}

TEST_F(SceneObjectTest, PushingTwiceOrPoppingUnpushedFailsAndChangesNothing)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->pop(0));
    EXPECT_TRUE(logged("Can't pop scene [town]: push first"));
    ASSERT_TRUE(scene->push());
    // The cast holds because TestMembers builds its models as Member, whose counters the test
    // reads.
    auto* door = static_cast<Member*>(model(*scene, "door")); // made while pushed: pushed at once
    EXPECT_EQ(door->pushes, 1);
    EXPECT_FALSE(scene->push());
    EXPECT_TRUE(logged("Can't push scene [town]: Already on stack"));
    // Still 1: the refused push did not reach the members a second time.
    EXPECT_EQ(door->pushes, 1);
    EXPECT_TRUE(scene->flags() & Scene::kPushed);
    EXPECT_TRUE(scene->pop(0));
    EXPECT_EQ(door->pops, 1);
    EXPECT_FALSE(scene->flags() & Scene::kPushed);
    destroy(scene);
}

TEST_F(SceneObjectTest, PushingResetsTheActiveCamera)
{
    // "town" has a scene file and "ghost" becomes a debug scene whose push ends earlier, so the
    // camera reset is checked on both paths.
    for (const char* name : {"town", "ghost"}) {
        SCOPED_TRACE(name);
        Scene* scene = makeScene(name);
        ASSERT_NE(scene, nullptr);
        auto* camera = dynamic_cast<SceneCamera*>(scene->activeCamera());
        ASSERT_NE(camera, nullptr);
        // Moves the view away from 60 first, or the check after the push would prove nothing.
        camera->setFov(0.0, 90.0f);
        ASSERT_TRUE(scene->push());
        EXPECT_FLOAT_EQ(camera->fieldOfView(), 60.0f);
        destroy(scene);
    }
}

TEST_F(SceneObjectTest, PushingASceneHandsItsSkyRenderValuesOnBeforeAnyUpdate)
{
    // Sky writes straight into this array once it is attached, so the array has to outlive the
    // attachment.
    float tuning[Sky::kRenderTuningCount] = {};
    struct Tuning {
        explicit Tuning(float* values) { Sky::setRenderTuning(values); }
        // Detaches when the test ends, also when an assertion returns early. Being declared after
        // the array, the guard is destroyed first, so Sky does not keep a pointer to a dead local.
        ~Tuning() { Sky::setRenderTuning(nullptr); }
    } attached(tuning);
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    // Still zero, which shows that initialising a scene does not hand the values on and that the
    // push below does.
    EXPECT_EQ(tuning[1], 0.0f);
    ASSERT_TRUE(scene->push());
    // The sky file was written from default entries, so a fresh one holds the expected values.
    const SkyEntry entry;
    EXPECT_EQ(tuning[1], entry[SkyEntry::DEPH + 1]);
    EXPECT_EQ(tuning[6], entry[SkyEntry::DEPH + 6]);
    EXPECT_EQ(tuning[8], entry[SkyEntry::FOG_TIME + 1]);
    EXPECT_EQ(tuning[11], entry[SkyEntry::HORIZON_COLOR + 2]);
    destroy(scene);
}

TEST_F(SceneObjectTest, ModelScheduleSpreadsItsBitsOverThirtySubSteps)
{
    for (bool withReflection : {false, true}) {
        reflection = withReflection;
        Scene* scene = makeScene("town");
        ASSERT_NE(scene, nullptr);
        // With 61 models the period of 30 wraps twice. At phase 1 the models at 1 and 31 are due,
        // while 0, 30 and 60 are not.
        for (int i = 0; i < 61; ++i)
            model(*scene, "m" + std::to_string(i));
        members.calls.clear();
        // With this flag set, every model would get the bits at once and the spreading could not
        // be seen.
        scene->setFlags(scene->flags() & ~Scene::kUpdateAll);
        scene->subStepUpdate(step, 0);
        const UpdateScheduleList& schedule = scene->models().schedules();
        // Reflection adds a schedule in front, so the spread one is read from the back in both
        // cases.
        ASSERT_EQ(schedule.size(), withReflection ? 2u : 1u);
        EXPECT_EQ(schedule.back().period, 30);
        EXPECT_EQ(schedule.back().bits, 2);
        const int32_t phase = schedule.back().phase;
        EXPECT_EQ(phase, 1); // advanced once from 0 before the pass
        ASSERT_EQ(members.calls.size(), 61u);
        for (int i = 0; i < 61; ++i) {
            // Model 31 has 31 % 30 = 1, the phase, so it gets 2, or 2 | 4 = 6 with reflection.
            // Model 32 is not due and gets 0, or 4 with reflection.
            const uint32_t expected = (i % 30 == phase ? 2u : 0u) | (withReflection ? 4u : 0u);
            EXPECT_EQ(members.calls[size_t(i)], "m" + std::to_string(i) + ":" + std::to_string(expected));
        }
        destroy(scene);
    }
}

TEST_F(SceneObjectTest, UpdateAllGivesEveryObjectEveryBitOnceAndLinkedObjectsGoLast)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    // The child is created first, so plain list order would update it first. Only the link puts it
    // after its parent.
    GameObject* child = model(*scene, "child");
    GameObject* parent = model(*scene, "parent");
    ASSERT_TRUE(child->link().set(nullptr, parent, Pose{}));
    members.calls.clear();
    scene->setFlags(scene->flags() | Scene::kUpdateAll);
    scene->subStepUpdate(step, 0);
    EXPECT_EQ(members.calls, (std::vector<std::string>{"parent:2", "child:2"}));
    // The pass uses the flag up, so the next one goes by the schedule again.
    EXPECT_FALSE(scene->flags() & Scene::kUpdateAll);
    members.calls.clear();
    scene->subStepUpdate(step, 0); // phase 2: neither index 0 nor 1
    EXPECT_EQ(members.calls, (std::vector<std::string>{"parent:0", "child:0"}));
    destroy(scene);
}

TEST_F(SceneObjectTest, StillframeStopsModelsAndSceneTimersButNotDialogs)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    model(*scene, "m");
    ASSERT_NE(scene->createDialog("talk.intro", true), nullptr);
    TimerItem* timer = scene->timers().create("t", 10.0);
    cameraMode = Scene::kCameraModeStillframe;
    members.calls.clear();
    // Game and real time both advance by half a second, so a timer standing still cannot be due to
    // an empty step.
    step.game.step = 0.5;
    step.real.step = 0.5;
    scene->subStepUpdate(step, 0);
    scene->updateTimers(step);
    // The model is missing from the calls altogether, while the dialog is updated with no bits
    // set.
    EXPECT_EQ(members.calls, (std::vector<std::string>{"talk.intro:0"}));
    EXPECT_EQ(timer->elapsed(), 0.0);
    cameraMode = 1;
    scene->updateTimers(step);
    // Only this step counts. The half second that passed in stillframe is not made up, or the
    // timer would show 1.0.
    EXPECT_EQ(timer->elapsed(), 0.5);
    destroy(scene);
}

TEST_F(SceneObjectTest, MemberNamesAreUniquePerList)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(model(*scene, "door"), nullptr);
    EXPECT_EQ(model(*scene, "door"), nullptr);
    EXPECT_TRUE(logged("Object with name [door] already exist in scene [town]"));
    ASSERT_NE(scene->createParticle("smoke", "fx", {1, 1, 1}, Pose{}), nullptr);
    EXPECT_EQ(scene->createParticle("smoke", "fx", {1, 1, 1}, Pose{}), nullptr);
    EXPECT_TRUE(logged("Particle with name [smoke] already exist: Name can't be duplicated"));
    ASSERT_NE(scene->addLight("lamp", "data", false), nullptr);
    EXPECT_EQ(scene->addLight("lamp", "data", false), nullptr);
    EXPECT_TRUE(logged("Can't add light [lamp] to scene [town]: Name already used"));
    ASSERT_NE(scene->createGrid("walk"), nullptr);
    EXPECT_EQ(scene->createGrid("walk"), nullptr);
    EXPECT_TRUE(logged("Grid with name [walk] already exist in scene [town]"));
    // From here on the name "broken" fails in two ways: a model is created but does not
    // initialise, while for a grid the factory returns null at once.
    members.failing = {"broken"};
    EXPECT_EQ(model(*scene, "broken"), nullptr);
    EXPECT_TRUE(logged("Fail to initialize object [broken](model [data]) for scene [town]"));
    EXPECT_EQ(scene->createGrid("broken"), nullptr); // a scene without a grid resource
    EXPECT_TRUE(logged("Cannot create grid instance [broken] in scene [town]"));
    // The model that failed to initialise was not left in the scene's list.
    EXPECT_EQ(scene->findModel("broken"), nullptr);
    destroy(scene);
}

TEST_F(SceneObjectTest, FindersStartAtThePositionAndDeletingSwapsTheLastIn)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    GameObject* a = model(*scene, "a");
    model(*scene, "b");
    GameObject* c = model(*scene, "c");
    // The position is both input and output: the search starts at it, and it comes back as the
    // index found, or -1.
    int32_t position = 2;
    EXPECT_EQ(scene->findModel("c", &position), c);
    EXPECT_EQ(position, 2);
    // "a" sits at index 0, before the start, so it is not found although it exists.
    position = 1;
    EXPECT_EQ(scene->findModel("a", &position), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_TRUE(scene->deleteModel(a));
    // Deleting index 0 of a, b, c moves the last one into the gap and leaves c, b. Indexes held
    // across a delete may therefore name another object.
    EXPECT_EQ(scene->models().at(0), c);
    Member stranger(GO_MODEL, "stranger", nullptr);
    EXPECT_FALSE(scene->deleteModel(&stranger));
    EXPECT_TRUE(logged("Can't find model object [stranger] in scene [town]"));
    destroy(scene);
}

TEST_F(SceneObjectTest, LightsForAnObjectAreAtMostSevenInListOrder)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    LightSet* warm = lightSets.request("warm");
    constexpr uint32_t kUsable = (1u << 1) | (1u << 2) | (1u << 17) | (1u << 20);
    // Light 1 lacks bit 17 and is passed over, which leaves nine candidates. The limit of seven
    // then cuts off l8 and l9.
    for (int i = 0; i < 10; ++i) {
        auto* light = static_cast<TestLight*>(scene->addLight(("l" + std::to_string(i)).c_str(), "d", true));
        light->setLightFlags(i == 1 ? kUsable & ~(1u << 17) : kUsable);
        light->set = warm;
    }
    IntersectionSphere volume;
    volume.setMatrixAndSize(Pose{}, 1.0f);
    std::vector<uint32_t> found;
    EXPECT_TRUE(scene->collectLightsForObject(found, volume, warm));
    ASSERT_EQ(found.size(), 7u);
    std::vector<std::string> names;
    for (uint32_t handle : found)
        names.push_back(resolveObjectHandle(handle)->name());
    EXPECT_EQ(names, (std::vector<std::string>{"l0", "l2", "l3", "l4", "l5", "l6", "l7"}));
    // No light uses the "cold" set. The list still holds seven handles from the call before, so
    // finding it empty shows that it is cleared even when nothing matches.
    EXPECT_FALSE(scene->collectLightsForObject(found, volume, lightSets.request("cold")));
    EXPECT_TRUE(found.empty());
    destroy(scene);
}

// Random lights (usable or not, of either light set or none, lighting through a sphere, a box
// or everywhere) and random volumes, a few at a time: the lists collected for all of them in
// one walk are, list by list, those each volume collects alone.
TEST_F(SceneObjectTest, LightsCollectedForSeveralVolumesAreThoseEachCollectsAlone)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    const LightSet* sets[] = {lightSets.request("warm"), lightSets.request("cold")};
    constexpr uint32_t kUsable = (1u << 1) | (1u << 2) | (1u << 17) | (1u << 20);
    constexpr uint32_t kBits[] = {1u << 1, 1u << 2, 1u << 17, 1u << 20};
    // A fixed seed repeats the same draws from run to run on one build, so a failing round can be
    // reproduced.
    std::mt19937 random(6141);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto place = [&] {
        Pose pose;
        // Places lie on a grid of half units, from -6 to 6 along x and z and from -2 to 2 along y.
        // That is close enough for volumes to overlap often and still miss at times.
        pose.translation = {float(pick(-12, 12)) * 0.5f, float(pick(-4, 4)) * 0.5f, float(pick(-12, 12)) * 0.5f};
        return pose;
    };
    const auto volume = [&]() -> std::unique_ptr<Intersection> {
        // An even choice between a sphere with a size of 0.5 to 4 and a box with extents of 0.5 to
        // 3.
        if (pick(0, 1)) {
            auto sphere = std::make_unique<IntersectionSphere>();
            sphere->setMatrixAndSize(place(), float(pick(1, 8)) * 0.5f);
            return sphere;
        }
        auto box = std::make_unique<IntersectionOBBox>();
        box->setMatrixAndExtents(place(), {float(pick(1, 6)) * 0.5f, float(pick(1, 6)) * 0.5f, float(pick(1, 6)) * 0.5f});
        return box;
    };
    std::vector<TestLight*> lights;
    // The lights are created once and only altered per round, so their list order stays the same
    // throughout.
    for (int i = 0; i < 16; ++i)
        lights.push_back(static_cast<TestLight*>(scene->addLight(("l" + std::to_string(i)).c_str(), "d", true)));
    int compared = 0, full = 0, empty = 0;
    for (int round = 0; round < 4000; ++round) {
        for (TestLight* light : lights) {
            // One light in six loses one of the four bits at random, so each bit gets its turn at
            // being the missing one.
            light->setLightFlags(pick(0, 5) == 0 ? kUsable & ~kBits[pick(0, 3)] : kUsable);
            light->set = pick(0, 4) == 0 ? sets[1] : sets[0];
            // A null filter makes the light reach everywhere; about one in six gets none.
            light->filter = pick(0, 5) == 0 ? nullptr : volume();
        }
        const size_t count = size_t(pick(1, 9));
        std::vector<std::unique_ptr<Intersection>> made;
        std::vector<const Intersection*> volumes;
        // The shared lists start with a stray entry, so a call that appends instead of replacing
        // would fail the comparison. They are sized up front because outs keeps pointers to their
        // elements, which a resize would invalidate.
        std::vector<std::vector<uint32_t>> together(count, std::vector<uint32_t>{12345u}), alone(count);
        std::vector<std::vector<uint32_t>*> outs;
        for (size_t k = 0; k < count; ++k) {
            made.push_back(volume());
            // The raw pointer stays good while made grows, as only the owning pointers move and
            // not the volumes.
            volumes.push_back(made.back().get());
            outs.push_back(&together[k]);
        }
        // One round in ten asks with no light set. The rest ask for "warm" three times in four,
        // the set most lights use.
        const LightSet* set = pick(0, 9) == 0 ? nullptr : sets[pick(0, 3) == 0 ? 1 : 0];
        scene->collectLightsForObjects(outs, volumes, set);
        for (size_t k = 0; k < count; ++k) {
            scene->collectLightsForObject(alone[k], *volumes[k], set);
            // Compares order as well as content, so the limit of seven has to cut both lists at
            // the same light.
            ASSERT_EQ(together[k], alone[k]) << "round " << round << " volume " << k;
            full += alone[k].size() == 7;
            empty += alone[k].empty();
            ++compared;
        }
    }
    // Rounds average five volumes, so about 20000 comparisons are expected. The three lower bounds
    // make sure that full and empty lists both came up often enough for the match to mean
    // something.
    EXPECT_GT(compared, 15000);
    EXPECT_GT(full, 1000);
    EXPECT_GT(empty, 1000);
    destroy(scene);
}

} // namespace
} // namespace qm::test
