#include "SceneFixture.h"

#include "core/stream/MemoryStream.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "scene/parts/SceneActionsPart.h"
#include "scene/parts/SceneCameraPart.h"
#include "pathfind/SceneTrail.h"
#include "scene/pvs/ScenePvs.h"
#include "scene/sky/Sky.h"
#include "script/TimerCore.h"

namespace qm::test {
namespace {

class SceneStateTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(buildPackage());
    }

    // The bytes a part writes on its own, for the parts whose formats are not the scene's.
    template <typename Part>
    static std::vector<uint8_t> partBytes(const Part& part)
    {
        MemoryStream stream;
        part.write(stream);
        return bytesOf(stream);
    }
};

// The scene block from its table: every field in order, for a scene made for loading
// (no cameras) holding one model, one grid and one trail point.
TEST_F(SceneStateTest, BlockFollowsItsTable)
{
    Scene* scene = Scene::create(scenes.findOrCreate("town"), sceneContext);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->lightSets().initialize());
    GameObject* door = scene->createModel("data", "door", Pose{}, nullptr, 0);
    ASSERT_NE(door, nullptr);
    scene->setFlags(Scene::kPushed | Scene::kLightSetBits);
    scene->setMainCharacter(makeObjectHandle(door));
    GameObject* walk = scene->createGrid("walk");
    ASSERT_NE(walk, nullptr);
    auto* trail = dynamic_cast<SceneTrail*>(scene->trail());
    ASSERT_NE(trail, nullptr);
    TrailPoint step;
    step.time = 1.5;
    step.position = {1.0f, 2.0f, 3.0f};
    step.distance = 0.5f;
    trail->points.push_back(step);

    Bytes expected;
    expected.u32(Scene::kPushed | Scene::kLightSetBits);
    for (int mode = 0; mode < 4; ++mode)
        expected.u16(12).text("town_default");
    expected.u32(0);                         // light areas
    expected.u32(0).u32(0);                  // physics scene and model
    expected.identityPose().i32(-1);         // pose, active camera
    expected.u32(uint32_t(door->id())).u32(0); // main character, cameras
    expected.u32(0).u32(0);                  // shadow casters and receivers
    TimerCore timers(nullptr);
    const std::vector<uint8_t> timerBytes = partBytes(timers);
    expected.data.insert(expected.data.end(), timerBytes.begin(), timerBytes.end());
    expected.u32(0); // triggers
    ScenePvs visibility;
    MemoryStream pvs;
    visibility.writeState(pvs);
    const std::vector<uint8_t> pvsBytes = bytesOf(pvs);
    expected.data.insert(expected.data.end(), pvsBytes.begin(), pvsBytes.end());
    expected.u32(1).u32(0).u32(0x3FF80000u);             // one point: time 1.5
    expected.identityPose(1.0f, 2.0f, 3.0f).f32(0.5f).u8(1).zeros(3); // rotation, position, distance, near
    expected.f32(4.0f).f32(1.5f); // trail: one point, then the distances
    const std::vector<uint8_t> sky = partBytes(*scene->sky());
    expected.data.insert(expected.data.end(), sky.begin(), sky.end());
    expected.u16(0);                            // screen actions: no current screen,
    expected.u32(scene->actions()->pushed() ? 2u : 0u).i32(0).i32(-1).i32(-1); // flags, cursor, values
    expected.u16(0);                            // ambient zone
    expected.u32(1).u32(uint32_t(walk->id()));  // grids
    expected.u32(1).u32(uint32_t(door->id()));  // models
    expected.u32(0).u32(0).u32(0);              // sprites, lights, particles
    expected.u32(0).u32(0).u32(0).u32(0);       // four sound channels
    expected.u32(0).u32(0);                     // main dialog, dialogs

    MemoryStream block;
    const int32_t written = scene->writeState(block);
    EXPECT_EQ(bytesOf(block), expected.data);
    EXPECT_EQ(written, int32_t(expected.data.size()) + 2); // the aim objects count 1 each

    Scene* loaded = Scene::create(scenes.findOrCreate("town"), sceneContext);
    block.setPosition(0);
    EXPECT_EQ(loaded->readState(block), written);
    EXPECT_EQ(loaded->flags(), Scene::kLightSetBits | Scene::kReloadGrid | Scene::kUpdateAll);
    EXPECT_EQ(loaded->cameraCount(), 0u);
    EXPECT_EQ(loaded->activeCameraIndex(), -1);
    EXPECT_EQ(loaded->models().at(0), door);
    EXPECT_EQ(loaded->mainCharacter(), uint32_t(door->id()));
    EXPECT_TRUE(loaded->ambientZone().empty());
    ASSERT_EQ(loaded->grids().size(), 1u);
    EXPECT_EQ(loaded->grids().at(0), walk);
    auto* loadedTrail = dynamic_cast<SceneTrail*>(loaded->trail());
    ASSERT_TRUE(loadedTrail && loadedTrail->points.size() == 1);
    EXPECT_EQ(loadedTrail->points[0].position, step.position);
    loaded->models().clear(); // the model and the grid belong to the first scene
    loaded->grids().clear();
    destroy(loaded);
    destroy(scene);
}

// A broken save can list the scene itself, or one object twice: the release deletes each
// object of the list's kind once and never the scene.
TEST_F(SceneStateTest, ListsNamingTheSceneOrAnObjectTwiceAreReleasedSafely)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    GameObject* door = scene->createModel("data", "door", Pose{}, nullptr, 0);
    ASSERT_NE(door, nullptr);
    const int32_t doorId = door->id();
    scene->models().append(*door);
    scene->models().append(*scene);
    scene->sprites().append(*scene);
    EXPECT_EQ(scene->models().at(2), nullptr);
    scene->release();
    EXPECT_EQ(ObjectRepository::current().find(doorId), nullptr);
    EXPECT_EQ(ObjectRepository::current().find(scene->id()), scene);
    delete scene;
}

TEST_F(SceneStateTest, CamerasAndZoneRoundTripAndAShortBlockFails)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    scene->setAmbientZone("forest");
    MemoryStream block;
    const int32_t written = scene->writeState(block);
    ASSERT_GT(written, 0);
    Scene* loaded = Scene::create(scenes.findOrCreate("town"), sceneContext);
    block.setPosition(0);
    EXPECT_EQ(loaded->readState(block), written);
    ASSERT_EQ(loaded->cameraCount(), 1u);
    EXPECT_STREQ(loaded->activeCamera()->cameraName(), "default");
    EXPECT_EQ(loaded->ambientZone(), "forest");

    MemoryStream cut(static_cast<const void*>(block.data()), block.size() - 3);
    EXPECT_LT(loaded->readState(cut), 0);
    destroy(loaded);
    destroy(scene);
}

} // namespace
} // namespace qm::test
