/*
 * Checks which light set a scene gives an object, and how those choices are set, saved and
 * restored. A choice holds one name and one resolved set per mode; it belongs either to the
 * scene's defaults or to an area entry. Objects are matched against the areas by volume, with the
 * default as the fallback. The tests share one initialised "town" scene, made in SetUp after the
 * package is built.
 */
#include "SceneFixture.h"

#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/sky/Sky.h"

namespace qm::test {
namespace {

class SceneLightSetsTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(buildPackage());
        scene = makeScene("town");
        // A failed assertion leaves only SetUp. TearDown still runs, with scene possibly null,
        // which destroy accepts.
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        destroy(scene);
        SceneFixture::TearDown();
    }

    static IntersectionSphere sphereAt(float x)
    {
        IntersectionSphere sphere;
        Pose pose;
        pose.translation = {x, 0, 0};
        sphere.setMatrixAndSize(pose, 0.5f);
        return sphere;
    }
    static Pose at(float x)
    {
        Pose pose;
        pose.translation = {x, 0, 0};
        return pose;
    }

    Scene* scene = nullptr;
};

TEST_F(SceneLightSetsTest, CameraEntryIsMadeOnceAndNeverMatchesByVolume)
{
    SceneLightSets& sets = scene->lightSets();
    EXPECT_TRUE(scene->setCameraLightSet(0, "warm", "screen1"));
    // The same name "screen1" with another mode fills slot 2 of the existing entry, so the count
    // stays at 1.
    EXPECT_TRUE(scene->setCameraLightSet(2, "cold", "screen1"));
    ASSERT_EQ(sets.areaCount(), 1u);
    EXPECT_EQ(sets.area(0).choice.names[0], "warm");
    EXPECT_EQ(sets.area(0).choice.names[2], "cold");
    EXPECT_EQ(scene->applyLightSetToObject(sphereAt(0), 0)->name, "town_default");
}

TEST_F(SceneLightSetsTest, FirstCreatedOverlappingAreaWins)
{
    // The extents reach 5 to either side, so along x "hall" covers -5 to 5 and "cellar" -3 to 7. A
    // sphere at 1 touches both, one at 6.5 only the second, and one at 50 neither.
    scene->lightSets().setArea(1, "warm", "hall", at(0), {5, 5, 5});
    scene->lightSets().setArea(1, "cold", "cellar", at(2), {5, 5, 5});
    EXPECT_EQ(scene->applyLightSetToObject(sphereAt(1), 1)->name, "warm");
    EXPECT_EQ(scene->applyLightSetToObject(sphereAt(6.5f), 1)->name, "cold");
    EXPECT_EQ(scene->applyLightSetToObject(sphereAt(50), 1)->name, "town_default");
}

TEST_F(SceneLightSetsTest, ModeFiveFollowsTheSkyAndOtherModesAreOutOfBounds)
{
    scene->sky()->timeOfDay = 3;
    // Mode 5 is replaced by the sky's timeOfDay, here 3, so slot 3 changes and slot 1 keeps its
    // name.
    EXPECT_TRUE(scene->setDefaultLightSet("cold", 5));
    EXPECT_EQ(scene->lightSets().defaults().names[3], "cold");
    EXPECT_EQ(scene->lightSets().defaults().names[1], "town_default");
    EXPECT_FALSE(scene->setDefaultLightSet("cold", 7));
    EXPECT_TRUE(logged("Can't set default lightset [cold]: mode out of bounds"));
    EXPECT_FALSE(scene->setDefaultLightSet("nothing", 0));
    EXPECT_TRUE(logged("Can't set default scene lightset to [nothing]: LightSet not found"));
    EXPECT_EQ(scene->lightSets().defaults().names[0], "nothing"); // kept for a later reload
    EXPECT_TRUE(scene->flags() & Scene::kLightSetBits);
}

TEST_F(SceneLightSetsTest, StateRoundTripsAndAMissingSetFailsTheRead)
{
    scene->setCameraLightSet(0, "warm", "screen1");
    scene->lightSets().setArea(1, "cold", "hall", at(3), {2, 2, 2});
    MemoryStream saved;
    const int32_t written = scene->lightSets().writeState(saved);
    ASSERT_GT(written, 0);
    // Writing left the position at the end of the stream, so it is rewound before the read.
    saved.setPosition(0);
    SceneLightSets copy(*scene);
    EXPECT_EQ(copy.readState(saved), written);
    ASSERT_EQ(copy.areaCount(), 2u);
    EXPECT_EQ(copy.area(1).name, "hall");
    // Requesting a name again gives the same pointer, so a restored link can be compared by
    // address.
    EXPECT_EQ(copy.area(1).choice.sets[1], lightSets.request("cold"));
    EXPECT_EQ(copy.defaults().sets[2], lightSets.request("town_default"));
    EXPECT_TRUE(copy.area(1).box.intersects(sphereAt(4)));

    // No light set file is called "gone". Writing still succeeds, and the missing set shows only
    // when the read tries to resolve the name.
    scene->lightSets().setArea(2, "gone", "hall", at(3), {2, 2, 2});
    MemoryStream broken;
    ASSERT_GT(scene->lightSets().writeState(broken), 0);
    broken.setPosition(0);
    EXPECT_EQ(copy.readState(broken), -1);
    EXPECT_TRUE(logged("Fail to restore lightset links for light areas"));
}

} // namespace
} // namespace qm::test
