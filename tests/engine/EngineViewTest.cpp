// What the renderer, the shaders and the listener see of the engine's current scene: its
// camera's matrices and pose, its sky texture and the sky's render values.
#include "support/TempFolder.h"
#include "camera/CameraEye.h"
#include "camera/SceneCamera.h"
#include "input/InputManager.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "engine/DebugSwitches.h"
#include "engine/EngineCore.h"
#include "engine/EngineOverlay.h"
#include "engine/EngineView.h"
#include "engine/GameState.h"
#include "render/RenderCore.h"
#include "render/StillFrameOverlay.h"
#include "render/proc/RenderTargetContext.h"
#include "game/SaveGame.h"
#include "objects/ObjectRepository.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "objects/TestObjects.h"
#include "scene/Scene.h"
#include "scene/SkyDataManager.h"
#include "scene/LightSetLibrary.h"
#include "scene/sky/Sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qm {
namespace {

// Packs a small scene into a temporary folder, loads it through a real engine and checks what the
// renderer, shaders, listener and facade then read from it. SetUp makes the engine's log and
// object repository current and points its paths at the folder. loadTown() turns text into data
// files with make(), packs them, builds the resource database and loads the scene. Checks of
// refusals without a scene come before that call. Messages are compared by exact text in the
// engine's log, and TearDown releases the engine before it clears the globals.
class EngineViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setCurrent(engine.log.get());
        ObjectRepository::setCurrent(engine.objects.get());
        std::ofstream(folder.native() + "/data.txt") << "[scene#.pak]\nscene.ms4 >> scenes\\*.txt\n";
        ASSERT_EQ(engine.paths->setupFor(folder.engine("game.exe"), folder.engine("appdata")), AppPaths::kLaunchMode);
    }
    void TearDown() override
    {
        // Released while the log and repository are still current, so that anything the engine
        // logs or looks up on its way down still finds them.
        engine.release();
        ObjectRepository::setCurrent(nullptr);
        Log::setCurrent(nullptr);
    }

    // A data file made by qm-mkdata from text.
    std::vector<uint8_t> make(const std::string& kind, const std::string& name, const std::string& text)
    {
        const std::string source = folder.native() + "/" + name + ".txt", out = folder.native() + "/" + name + ".out";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the tool reads it.
        std::ofstream(source) << text;
        const std::string command = "'" QM_BINARY_DIR "/bin/qm-mkdata' " + kind + " '" + source + "' '" + out +
                                    "' > /dev/null 2>&1";
        // EXPECT because ASSERT needs a function returning void: a failed tool run marks the test
        // failed and still returns whatever the output file holds, nothing if there is none.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // "town" with a sky whose day entry has a depth-of-field start of 7 and fog from 100.
    Scene* loadTown()
    {
        PackageWriter writer(0, 0);
        // The first failing add stops the chain. The names given to make() differ for each entry,
        // so that no source or output file overwrites another in the shared folder.
        const bool added = writer.add({".ms4", "", "town", make("scene", "town", "name town\n")}) &&
                           writer.add({".sky", "", "town", make("sky", "town_sky", "[day]\n(clear)\ndeph 7, 8, 9, 0.25\n")}) &&
                           writer.add({".ls", "", "town_default", make("lightset", "town_ls", "exterior\n diffuse 255 0 0\n")});
        // The package name follows the scene#.pak pattern that SetUp wrote to data.txt. It is
        // saved before build() so that the database can find it. A null return lets the calling
        // test stop with its own ASSERT.
        if (!added || !writer.save(folder.engine("scene000.pak")) || !engine.resourceDatabase->build())
            return nullptr;
        engine.lightSets->initialize();
        engine.skyData->initialize();
        engine.session->loadScene("town");
        return engine.currentScene();
    }

    // Declared before engine and therefore destroyed after it, so the folder with the package
    // outlives the engine that reads it.
    test::TempFolder folder;
    EngineCore engine;
};

TEST_F(EngineViewTest, WithoutASceneNothingHasACamera)
{
    EXPECT_FALSE(engineShaderInputs(engine).hasCamera);
    EXPECT_FALSE(engineListenerView(engine).hasCamera);
    const FrameView view = engineFrameView(engine);
    EXPECT_EQ(view.scene, nullptr);
    EXPECT_EQ(view.skyTexture, nullptr);
}

TEST_F(EngineViewTest, CurrentSceneGivesItsCameraSkyTextureAndRenderValues)
{
    Scene* town = loadTown();
    ASSERT_NE(town, nullptr);
    // The scene's sky values were handed on when it became current.
    EXPECT_EQ(engine.sceneRenderSettings[0], 7.0f);
    // The four numbers of the sky's "deph" line fill the settings from index 0, so 7 lands in [0]
    // and 0.25 in [3].
    EXPECT_EQ(engine.sceneRenderSettings[3], 0.25f);

    auto* camera = dynamic_cast<SceneCamera*>(town->activeCamera());
    ASSERT_NE(camera, nullptr);
    Pose pose; // looking along -Z from (1, 2, 5)
    pose.translation = {1, 2, 5};
    camera->setPose(pose);

    const ShaderFrameInputs in = engineShaderInputs(engine);
    ASSERT_TRUE(in.hasCamera);
    // Translation sits in row 3. Without rotation the view holds (-1, -2, -5) there, while
    // viewInverse holds the pose's own (1, 2, 5).
    EXPECT_EQ(in.view.m[3][0], -1.0f); // the inverse of the pose
    EXPECT_EQ(in.view.m[3][2], -5.0f);
    EXPECT_EQ(in.viewInverse.m[3][1], 2.0f);
    // Half of 60 degrees is 30, so the scale is 1 / tan(30), about 1.732. The vertical scale is
    // that times 1.25, the width to height ratio of a 5:4 picture, about 2.165.
    const float xScale = 1.0f / std::tan(float(M_PI) / 6.0f); // 60 degrees across
    EXPECT_FLOAT_EQ(in.projection.m[0][0], xScale);
    EXPECT_FLOAT_EQ(in.projection.m[1][1], xScale * 1.25f);
    // This -1 copies the negated view z into w, so points in front of a camera looking along -Z
    // get a positive w.
    EXPECT_EQ(in.projection.m[2][3], -1.0f);
    EXPECT_EQ(in.projection.m[3][3], 0.0f);
    // The world origin lies 5 in front of the camera: w is 5 after the view-projection.
    EXPECT_FLOAT_EQ(in.viewProjection.m[3][3], 5.0f);
    EXPECT_EQ(in.direction.z, -1.0f);

    const SoundListenerView listener = engineListenerView(engine);
    EXPECT_TRUE(listener.hasScene);
    EXPECT_TRUE(listener.hasCamera);
    EXPECT_EQ(listener.cameraPose, pose);

    const FrameView view = engineFrameView(engine);
    EXPECT_TRUE(view.hasCamera);
    // Compared by address: the frame view refers to the sky's own texture, not to a copy.
    EXPECT_EQ(view.skyTexture, &town->sky()->currentTexture());
}

TEST_F(EngineViewTest, ALoadedSceneStartsTheInputCamerasAgain)
{
    CameraEye& eye = engine.input->cameraEye();
    // Both values checked below start away from zero, so a zero afterwards comes from the load.
    eye.height = eye.heightFrom = eye.heightTo = 1.6f;
    ASSERT_NE(loadTown(), nullptr);
    // No main character: the eye drops to the character's space.
    EXPECT_EQ(eye.height, 0.0f);
    EXPECT_EQ(eye.heightTo, 0.0f);
}

TEST_F(EngineViewTest, LoadingASceneClearsTheOverlayOfTheOldOne)
{
    attachOverlay(engine);
    StillFrameOverlay& overlay = engine.renderCore->overlay();
    // Slot 0 means no item: creation must give another slot, and the lookup after the load must
    // give 0.
    ASSERT_NE(overlay.createItem("menu").slot, 0u);
    ASSERT_EQ(overlay.itemCount(), 1u);
    ASSERT_NE(loadTown(), nullptr);
    EXPECT_EQ(overlay.itemCount(), 0u);
    EXPECT_EQ(overlay.findItem("menu").slot, 0u);
}

TEST_F(EngineViewTest, CameraModeIsCheckedAndKeepsTheFlatFlag)
{
    EXPECT_FALSE(engine.setCameraMode(12));
    EXPECT_FALSE(engine.setCameraMode(-1));
    bool logged = false;
    for (const LogRecord& r : engine.log->records())
        logged = logged || r.text == "Can't set game camera mode to invalid value [12]. Valid range is 0..11";
    EXPECT_TRUE(logged);
    RenderTargetContext& targets = engine.renderCore->renderTargets();
    // Mode 9 is the flat mode and sets the flag; mode 10 below clears it again.
    ASSERT_TRUE(engine.setCameraMode(9));
    EXPECT_EQ(engine.cameraMode, 9);
    EXPECT_EQ(engine.engineFlags & ENGINE_CAMERA_MODE_B, uint32_t(ENGINE_CAMERA_MODE_B));
    engine.setCameraMode(10);
    EXPECT_EQ(engine.engineFlags & ENGINE_CAMERA_MODE_B, 0u);
    // While camera commands force the camera, the flat mode sets nothing.
    engine.engineFlags |= ENGINE_CAMERA_FORCED;
    // The mode itself still becomes 9, as the override below shows by returning it; just the flag
    // stays clear.
    engine.setCameraMode(9);
    EXPECT_EQ(engine.engineFlags & ENGINE_CAMERA_MODE_B, 0u);
    // The save capture's override changes the mode alone and answers the one held before.
    ASSERT_TRUE(targets.overrideCameraMode && targets.engineFlags);
    const uint32_t flags = engine.engineFlags;
    // The returned mode lets a caller restore it: the first call swaps 9 for 1, and handing 9 back
    // returns 1.
    EXPECT_EQ(targets.overrideCameraMode(1), 9);
    EXPECT_EQ(engine.cameraMode, 1);
    EXPECT_EQ(targets.overrideCameraMode(9), 1);
    EXPECT_EQ(engine.engineFlags, flags);
}

TEST_F(EngineViewTest, MirrorPassReflectsTheCurrentCameraAndGivesItBack)
{
    Scene* town = loadTown();
    ASSERT_NE(town, nullptr);
    auto* camera = dynamic_cast<SceneCamera*>(town->activeCamera());
    ASSERT_NE(camera, nullptr);
    Pose pose;
    pose.translation = {1, 3, 5};
    camera->setPose(pose);
    RenderTargetContext& targets = engine.renderCore->renderTargets();
    // Checked before use, since an unset callback cannot be called.
    ASSERT_TRUE(targets.reflectCamera && targets.restoreCamera && targets.resetSceneCamera);
    const float point[3] = {0, 1, 0}, normal[3] = {0, 1, 0}; // water at height 1
    targets.reflectCamera(point, normal);
    // Level with the water the view is its own reflection; the eye goes below the surface.
    EXPECT_EQ(camera->cameraPose().translation, (Vector3{1, -1, 5}));
    // A plain mirror would turn this axis to (0, -1, 0) and change the handedness; the reflected
    // pose keeps a proper rotation.
    EXPECT_EQ(camera->cameraPose().rotation.row[1], (Vector3{0, 1, 0}));
    EXPECT_EQ(camera->cameraPose().rotation.row[2], (Vector3{0, 0, 1}));
    targets.restoreCamera();
    EXPECT_EQ(camera->cameraPose(), pose);

    // A reset takes the configured view again and leaves the camera where it is.
    camera->setFov(0.0, 90.0f);
    // The 90 degrees set above differ from the configured 60, so the field of view shows that the
    // reset took place.
    targets.resetSceneCamera();
    EXPECT_EQ(camera->fieldOfView(), 60.0f);
    EXPECT_EQ(camera->cameraPose(), pose);
    EXPECT_FALSE(targets.screenNamed());
    // The overlay counts as shown once the program has plugged in its own.
    ASSERT_TRUE(targets.overlayShown);
    EXPECT_FALSE(targets.overlayShown());
    attachOverlay(engine);
    EXPECT_TRUE(targets.overlayShown());
}

TEST_F(EngineViewTest, FacadeAnswersAboutTheCurrentScene)
{
    // Counts exact matches, so the checks can tell a message logged once from one repeated or
    // never logged.
    auto logged = [this](const std::string& text) {
        size_t n = 0;
        for (const LogRecord& r : engine.log->records())
            n += r.text == text;
        return n;
    };
    EXPECT_EQ(engine.mainCharacter(), 0u);
    EXPECT_EQ(logged("Can't get main character: load scene first"), 1u);
    EXPECT_EQ(engine.currentPhysicsScene(), nullptr);
    EXPECT_EQ(engine.findParticle("smoke", true), 0u);
    EXPECT_EQ(logged("Can't find particle with name [smoke]"), 0u); // no scene: nothing to search

    Scene* town = loadTown();
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(engine.currentPhysicsScene(), town->physicsScene());
    EXPECT_NE(engine.currentPhysicsScene(), nullptr);
    EXPECT_EQ(engine.currentWaypointData(), town->waypoints());
    // A handle that no object was registered under: mainCharacter() gives it back without
    // resolving it.
    town->setMainCharacter(0x1234);
    EXPECT_EQ(engine.mainCharacter(), 0x1234u);
    EXPECT_EQ(engine.findParticle("smoke", false), 0u);
    EXPECT_EQ(logged("Can't find particle with name [smoke]"), 0u);
    // The second argument decides whether a miss is reported, and it has an effect only once there
    // is a scene to search.
    EXPECT_EQ(engine.findParticle("smoke", true), 0u);
    EXPECT_EQ(logged("Can't find particle with name [smoke]"), 1u);
}

TEST_F(EngineViewTest, CameraFacadeLogsModeChangesAndRefusesWhatItCannotDo)
{
    auto logged = [this](const std::string& text) {
        size_t n = 0;
        for (const LogRecord& r : engine.log->records())
            n += r.text == text;
        return n;
    };
    engine.debugFlags |= DEBUG_CAMERA_LOG;
    const size_t before = engine.log->records().size();
    EXPECT_TRUE(engine.setCameraMode(engine.cameraMode)); // the same mode: nothing
    EXPECT_EQ(engine.log->records().size(), before);
    EXPECT_TRUE(engine.setCameraMode(8));
    EXPECT_EQ(logged("Set camera mode to [EditorFly]. Now camera in [EditorFly]"), 1u);
    engine.engineFlags |= ENGINE_CAMERA_FORCED;
    // The message names the requested mode and then the one in effect. They agree for mode 8
    // above, but differ while the camera is forced.
    EXPECT_TRUE(engine.setCameraMode(1));
    EXPECT_EQ(logged("Set camera mode to [Game]. Now camera in [Player]"), 1u);
    // Cleared again because a forced camera would keep the flat mode at the end of this test from
    // setting anything.
    engine.engineFlags &= ~uint32_t(ENGINE_CAMERA_FORCED);

    EXPECT_TRUE(engine.setCameraMask("north"));
    // Setting the same mask again succeeds but adds no second message.
    EXPECT_TRUE(engine.setCameraMask("north"));
    EXPECT_EQ(logged("Set camera mask to [north]"), 1u);
    EXPECT_STREQ(engine.autoCameraName, "north");
    const std::string longMask(200, 'm');
    engine.setCameraMask(longMask.c_str());
    // The 200 characters are cut to 127 and still end in a null, which is where the string
    // constructor stops reading.
    EXPECT_EQ(std::string(engine.autoCameraName), longMask.substr(0, 127));

    EXPECT_EQ(engine.mainController(), nullptr);
    EXPECT_EQ(logged("Can't get main character: load scene first"), 1u);
    // One failed call logs twice: the waypoint search gives its reason, then the camera command
    // reports its own failure.
    EXPECT_FALSE(engine.setFixedCameraToWaypoint("gate", 2.0f));
    EXPECT_EQ(logged("Can't search waypoints: Create scene first"), 1u);
    EXPECT_EQ(logged("Can't setup fixed camera position to camera waypoint [gate]: Waypoint not found"), 1u);

    Scene* town = loadTown();
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(engine.mainController(), nullptr); // no main character: no message
    EXPECT_EQ(logged("Can't get main character: load scene first"), 1u);
    town->setMainCharacter(0x1234);
    // Unlike mainCharacter(), this has to resolve the handle. As it names no object, the result is
    // null and the character is reported as not set.
    EXPECT_EQ(engine.mainController(), nullptr);
    EXPECT_EQ(logged("Can't get main controller: Set main character first"), 1u);
    EXPECT_FALSE(engine.setFixedCameraToWaypoint("gate", 2.0f));
    EXPECT_EQ(logged("Can't setup fixed camera position to camera waypoint [gate]: Waypoint not found"), 2u);
    // In the 2d mode the camera sits on the current screen's sprite; there is none.
    EXPECT_TRUE(engine.setCameraMode(9));
    // The mode change itself still returns true; the missing screen is just logged.
    EXPECT_EQ(logged("Fail assign camera position to NULL screen"), 1u);
}

// The facade's waypoint lookups answer the scene's aim objects first; an enumerated slot
// whose handle names no model reads "NULL".
TEST_F(EngineViewTest, TheFacadeFindsTheAimObjectsAndNamesAnEmptiedSlotNull)
{
    Scene* town = loadTown();
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(engine.findWaypoint("aimPoint", true), town->aimPoint());
    EXPECT_EQ(engine.findWaypointOfKind(0, "aimDirection", true), town->aimDirection());
    // The name exists, as the lookup without a kind showed, so the null comes from the kind alone.
    EXPECT_EQ(engine.findWaypointOfKind(2, "aimPoint", false), nullptr);
    Pose nearest;
    ASSERT_TRUE(engine.findNearestWaypoint("aimPoint", Vector3{5, 0, 0}, nearest));
    // The result is the aim object's own position, not the point (5, 0, 0) searched from.
    EXPECT_EQ(nearest.translation, town->aimPoint()->pose.translation);

    auto* lamp = new test::TestObject(GO_LIGHT, "lamp");
    town->models().append(*lamp);
    // The lamp was just appended, so its slot is the last one, size() - 1. It is a light, and its
    // handle names no model.
    EXPECT_EQ(engine.enumObjectName(int32_t(town->models().size()) - 1, 1), "NULL");
    // Taken out of the list before it is deleted, or the scene would keep an entry for a freed
    // object until its release.
    town->models().remove(lamp);
    delete lamp;
}

} // namespace
} // namespace qm
