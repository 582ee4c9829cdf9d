/*
 * Scene files are put together in memory, packed and loaded through a SceneDataManager. Loading a
 * scene's header also registers its lights with the light manager set on KzSceneDataInstance,
 * under names such as "cave.torch". The tests follow that path for good files, short or damaged
 * ones, a light that is already loaded and one that cannot be registered.
 */
#include <gtest/gtest.h>

#include "SceneDataFixture.h"
#include "SceneTestBytes.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLight.h"
#include "scene/light/KzLightData.h"
#include "scene/waypoint/KzPose.h"

namespace qm {
namespace {

using test::Bytes;

Bytes propertyBlock()
{
    Bytes b;
    // The 1 after the magic is the texture set, which the test reads back from the door's
    // property.
    b.u32(0x983FFA05).u32(1).name8("").name8("").name8("").name8("").u32(0);
    return b;
}

Bytes pointLight(std::string_view name, float radius)
{
    Bytes b;
    b.u32(0xAD90DA77).u32(0).f32(1).f32(1).f32(1).u32(0).zeros(60);
    b.name8(name).name8("").identityPose().name8("").name8("").name8("").name8("").u32(2).u32(0);
    // The radius is the last value of the record and comes back as the light's size.
    b.u8(0).identityPose().f32(radius);
    return b;
}

// A scene file from its table: magic, name, objects, sprites, lights, waypoints, visibility.
Bytes sceneFile(std::string_view name, std::vector<Bytes> lights)
{
    Bytes b;
    b.u32(0x9A70DE16).name8(name);
    b.u32(1).name8("door").name8("door01").identityPose(1, 0, 0).append(propertyBlock());
    b.u32(1).name8("moon").name8("moon_sprite").identityPose(0, 9, 0);
    b.u32(uint32_t(lights.size()));
    for (const Bytes& l : lights)
        b.append(l);
    b.u32(1).u32(0x3261AEFE).u32(0).name8("start").identityPose(3, 0, 3);
    b.u32(0).u32(0); // no areas, no portals
    return b;
}

class SceneDataTest : public test::SceneDataFixture {
protected:
    void TearDown() override
    {
        // The manager is held in a static pointer and is a member of this fixture, so the pointer
        // is cleared before the member is destroyed.
        KzSceneDataInstance::setLightManager(nullptr);
        SceneDataFixture::TearDown();
    }
    LightDataManager lights{resourceKind(RK_LIGHT), context};
    SceneDataManager scenes{resourceKind(RK_SCENE_DATA), context};
};

TEST_F(SceneDataTest, AScenesHeaderLoadsAndRegistersItsLights)
{
    KzSceneDataInstance::setLightManager(&lights);
    // The six zeros count objects, sprites, lights, waypoints, areas and portals, so a scene with
    // nothing in it is valid. The next file stops after four of them and must fail for lack of the
    // last two.
    Bytes empty;
    empty.u32(0x9A70DE16).name8("").u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    Bytes noVisibility;
    noVisibility.u32(0x9A70DE16).name8("").u32(0).u32(0).u32(0).u32(0);
    Bytes wrongMagic = sceneFile("x", {});
    // Changing one byte of the magic is enough to have the file refused, though the rest of it is
    // well formed.
    wrongMagic.data[3] = 0;
    ASSERT_TRUE(build({file(".ms4", "cave", sceneFile("Cave", {pointLight("torch", 2), pointLight("lamp", 3)}).data),
                       file(".ms4", "hall", sceneFile("Hall", {pointLight("torch", 7)}).data),
                       file(".ms4", "empty", empty.data), file(".ms4", "short", noVisibility.data),
                       file(".ms4", "magic", wrongMagic.data)}));

    ResourceEntry<KzSceneDataInstance>& cave = scenes.findOrCreate("cave").entry();
    ASSERT_TRUE(cave.loadHeader(nullptr));
    const KzSceneDataInstance& data = *cave.data();
    EXPECT_EQ(data.name, "Cave");
    ASSERT_EQ(data.objects.size(), 1u);
    EXPECT_EQ(data.objects[0].modelName, "door01");
    EXPECT_EQ(data.objects[0].property.textureSet, 1u);
    EXPECT_EQ(data.sprites[0].pose.translation.y, 9.0f);
    ASSERT_EQ(data.lights.size(), 2u);
    ASSERT_EQ(data.waypoints.size(), 1u);
    EXPECT_EQ(data.waypoints[0]->name, "start");

    ASSERT_EQ(lights.count(), 2u);
    ResourceEntry<KzLightData>& torch = lights.findOrCreate("cave.torch").entry();
    ASSERT_TRUE(torch.has(ResourceEntryBase::HEADER_LOADED));
    EXPECT_FLOAT_EQ(torch.data()->light->size(), 2);

    // A scene naming a light record already in memory leaves it as it is.
    std::unique_ptr<KzLight> earlier = createLightOfType(KzLight::TYPE_POINT);
    // The record made here has size 9, while the file of "hall" gives its torch radius 7. After
    // the scene loads, the size must still be 9.
    earlier->name = "torch";
    earlier->setSize(9);
    ASSERT_TRUE(registerLightData(lights, "hall", *earlier));
    ASSERT_TRUE(scenes.findOrCreate("hall").entry().loadHeader(nullptr));
    EXPECT_FLOAT_EQ(lights.findOrCreate("hall.torch").entry().data()->light->size(), 9);
    EXPECT_FLOAT_EQ(lights.findOrCreate("cave.torch").entry().data()->light->size(), 2);
    // The names carry the scene, so the two torches are separate records: cave.torch, cave.lamp
    // and hall.torch make 3.
    EXPECT_EQ(lights.count(), 3u);

    EXPECT_TRUE(scenes.findOrCreate("empty").entry().loadHeader(nullptr));
    ResourceEntry<KzSceneDataInstance>& shortOne = scenes.findOrCreate("short").entry();
    EXPECT_FALSE(shortOne.loadHeader(nullptr));
    EXPECT_EQ(shortOne.data(), nullptr);
    ResourceEntry<KzSceneDataInstance>& magic = scenes.findOrCreate("magic").entry();
    EXPECT_FALSE(magic.loadHeader(nullptr));
    EXPECT_EQ(magic.data(), nullptr);
    EXPECT_TRUE(loggedContaining("Fail read scene data [magic] header"));
}

TEST_F(SceneDataTest, ALightThatCannotBeRegisteredIsReported)
{
    KzSceneDataInstance::setLightManager(&lights);
    ASSERT_TRUE(build({file(".ms4", "cave", sceneFile("Cave", {pointLight("torch", 2)}).data)}));
    // The flag makes the entry look allocated, so registering the light is refused. The scene's
    // header must load all the same, with the light reported by its index and name.
    lights.findOrCreate("cave.torch").entry().setFlags(ResourceEntryBase::ALLOCATED);
    ASSERT_TRUE(scenes.findOrCreate("cave").entry().loadHeader(nullptr));
    EXPECT_TRUE(loggedContaining("Already allocated. Try to allocate twice"));
    EXPECT_TRUE(loggedContaining("Load failed"));
    EXPECT_TRUE(logged("Can't load scene [cave] light [0:torch]"));
    // Nothing was really allocated behind the flag, so it is taken off again before the managers
    // are destroyed.
    lights.findOrCreate("cave.torch").entry().clearFlags(ResourceEntryBase::ALLOCATED);
}

} // namespace
} // namespace qm
