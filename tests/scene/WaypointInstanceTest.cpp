/*
 * Checks how particle, model and light waypoints create, find, refresh and release the scene
 * objects they stand for. A waypoint keeps only a handle, so the tests resolve it to reach the
 * object and expect 0 when there is none. All waypoints reach the scene through one shared host,
 * which has to be installed before a test body runs and removed before the fixture is torn down. A
 * true answer often means just that the work may go on, so the handle or the log has to be checked
 * as well.
 */
#include <gtest/gtest.h>

#include "ParticleObjectFixture.h"
#include "objects/ObjectHandle.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "scene/waypoint/WaypointInstanceHost.h"
#include "script/ScriptReleaseQueue.h"

namespace qm::test {
namespace {

// The fixture's scene is the current one; models are the scene tests' plain members.
class TestWaypointHost : public WaypointInstanceHost {
public:
    Scene* currentScene() override { return scene; }
    std::string modelResourceName(const GameObject& model) const override { return model.name(); }

    // Borrowed from the fixture, never deleted here; null until SetUp fills it in.
    Scene* scene = nullptr;
};

class WaypointInstanceTest : public ParticleObjectFixture {
protected:
    void SetUp() override
    {
        ParticleObjectFixture::SetUp();
        // The pointer is copied once, after the fixture's own setup, so a test that replaced the
        // scene would have to set it again here.
        waypoints.scene = scene;
        KzPose_Instance::setInstanceHost(&waypoints);
    }
    void TearDown() override
    {
        // The waypoints hold a plain pointer to a member of this test object, so it is withdrawn
        // first; left in place it would dangle once the test is destroyed.
        KzPose_Instance::setInstanceHost(nullptr);
        ParticleObjectFixture::TearDown();
    }
    static KzPose_Particle particleWaypoint(const char* name, const char* effect)
    {
        KzPose_Particle wp;
        wp.name = name;
        wp.resourceName = effect;
        wp.pose.translation = {1.0f, 2.0f, 3.0f};
        return wp;
    }

    TestWaypointHost waypoints;
};

TEST_F(WaypointInstanceTest, AParticleLinkNamesTheModelAndItsBone)
{
    GameObject* door = scene->createModel("door", "door01", Pose{}, nullptr, 0);
    ASSERT_NE(door, nullptr);
    // The name carries three parts: "fire" before the dashes is the instance name, "door01" the
    // model to link to and "hinge" after the dot its bone.
    KzPose_Particle wp = particleWaypoint("fire--door01.hinge", "fire");
    ASSERT_TRUE(wp.createInstance());
    // The cast gives null both for a handle that no longer resolves and for an object of another
    // type, so the one assertion below covers both.
    auto* fire = dynamic_cast<Particle*>(resolveObjectHandle(wp.handle));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->instanceName(), "fire");
    EXPECT_EQ(fire->link().target(), makeObjectHandle(door));
    EXPECT_EQ(fire->link().bone(), "hinge");
    EXPECT_FLOAT_EQ(fire->worldPose().translation.y, 2.0f);
    EXPECT_TRUE(fire->isVisible());
    // A second create while the object exists is refused and leaves the first one alone; the
    // message shows the full waypoint name, then the effect.
    EXPECT_FALSE(wp.createInstance());
    EXPECT_TRUE(logged("Particle [fire--door01.hinge]>[fire] already exist"));

    // Pushing again finds the object by its instance name.
    wp.forgetInstance();
    EXPECT_TRUE(wp.push());
    EXPECT_EQ(resolveObjectHandle(wp.handle), fire);
    EXPECT_TRUE(wp.releaseInstance());
    EXPECT_EQ(scene->findParticle("fire"), nullptr);
    EXPECT_EQ(wp.handle, 0u);
}

// A particle without a scene (one whose scene went) is released as scene members are: unlinked
// at once, freed at the queue's drain when a script call runs.
TEST_F(WaypointInstanceTest, ReleasingAParticleWithoutASceneWaitsForTheDrain)
{
    Particle* stray = Particle::createInScene(false, effects.findOrCreate("fire"), host, nullptr, "stray");
    ASSERT_NE(stray, nullptr);
    KzPose_Particle wp = particleWaypoint("stray", "fire");
    // Kept apart because releaseInstance sets wp.handle to 0, and the old value is needed to show
    // that it no longer resolves.
    const uint32_t handle = makeObjectHandle(stray);
    wp.handle = handle;
    {
        const ScriptCallScope call;
        EXPECT_TRUE(wp.releaseInstance());
        EXPECT_EQ(wp.handle, 0u);
        EXPECT_EQ(resolveObjectHandle(handle), nullptr);
        EXPECT_EQ(ScriptReleaseQueue::pending(), 1u);
        // Reading through the raw pointer is valid only because the object is still queued; after
        // the drain below, stray must not be touched.
        EXPECT_EQ(stray->instanceName(), "stray");
    }
    ScriptReleaseQueue::drain();
    EXPECT_EQ(ScriptReleaseQueue::pending(), 0u);
}

TEST_F(WaypointInstanceTest, AMissingLinkTargetLeavesTheParticleUnlinked)
{
    KzPose_Particle wp = particleWaypoint("fire--door01.hinge", "fire");
    // No door01 exists in this test, yet creation succeeds: the missing target is logged and the
    // link's target stays 0.
    ASSERT_TRUE(wp.createInstance());
    auto* fire = dynamic_cast<Particle*>(resolveObjectHandle(wp.handle));
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(logged("Can't find game object with name [door01]"));
    EXPECT_EQ(fire->link().target(), 0u);
}

TEST_F(WaypointInstanceTest, ADashedEffectNameCreatesTheParticleHidden)
{
    KzPose_Particle wp = particleWaypoint("chimney", "-fire");
    ASSERT_TRUE(wp.createInstance());
    auto* smoke = dynamic_cast<Particle*>(resolveObjectHandle(wp.handle));
    ASSERT_NE(smoke, nullptr);
    // The dash is a marker and not part of the effect's name, so "-fire" looks up "fire" and only
    // the visibility differs.
    EXPECT_STREQ(smoke->name(), "fire");
    EXPECT_FALSE(smoke->isVisible());

    KzPose_Particle missing = particleWaypoint("ghost", "nothing");
    EXPECT_TRUE(missing.createInstance()); // the scene reports it; the waypoints go on
    EXPECT_EQ(missing.handle, 0u);
    KzPose_Particle empty = particleWaypoint("bare", "");
    EXPECT_TRUE(empty.createInstance());
    EXPECT_EQ(empty.handle, 0u);
}

TEST_F(WaypointInstanceTest, ModelWaypointsWithoutAModelOnlyWarn)
{
    KzPose_Model wp;
    wp.name = "crate01";
    // Without a model name, push and createInstance both answer true and make nothing, so one
    // incomplete waypoint does not count as a failure.
    EXPECT_TRUE(wp.push());
    EXPECT_TRUE(logged("WP Warning: for object point [crate01] NOT defined model name"));
    EXPECT_TRUE(wp.createInstance());
    EXPECT_EQ(wp.handle, 0u);
    wp.modelName = "crate";
    EXPECT_TRUE(wp.push());
    EXPECT_TRUE(logged("Can't push WP object [crate01] (model [crate]): Model NOT created. Waypoints changes "
                       "after this save???"));
    ASSERT_TRUE(wp.createInstance());
    GameObject* made = resolveObjectHandle(wp.handle);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scene->findModel("crate01"), made);
    wp.modelName = "barrel"; // another model: refresh makes it again
    EXPECT_TRUE(wp.refresh());
    // The handle is resolved afresh because refresh may have replaced the object, which would
    // leave the pointer in made stale.
    EXPECT_STREQ(resolveObjectHandle(wp.handle)->name(), "crate01");
    EXPECT_EQ(scene->findModel("crate01"), resolveObjectHandle(wp.handle));
}

TEST_F(WaypointInstanceTest, LightWaypointsAdoptSceneLightsOrReportMissingOnes)
{
    KzPose_Light wp;
    wp.name = "lamp";
    // Unlike a model waypoint, a light waypoint without its light makes push answer false, and
    // both the lookup and the push are logged.
    EXPECT_FALSE(wp.push());
    EXPECT_TRUE(logged("Can't find game light with name [lamp]"));
    EXPECT_TRUE(logged("Can't push WP light [lamp]: Light NOT created"));
    GameObject* lamp = scene->addLight("lamp", "bulb", true);
    ASSERT_NE(lamp, nullptr);
    // Nothing new is made here: the waypoint takes the handle of the scene light that bears its
    // name, and its resource name is overwritten from that light.
    ASSERT_TRUE(wp.createInstance());
    EXPECT_TRUE(logged("Import scene light [lamp] to waypoint light"));
    EXPECT_EQ(resolveObjectHandle(wp.handle), lamp);
    EXPECT_EQ(wp.resourceName, lamp->name()); // the light's data name
}

} // namespace
} // namespace qm::test
