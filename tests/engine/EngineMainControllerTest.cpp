// The current scene's main character's controller as input and the first-person eye reach
// it, and what a camera mode change clears of its movement.
#include "support/TempFolder.h"
#include "camera/CameraEye.h"
#include "control/Character.h"
#include "control/ModelController.h"
#include "core/util/CameraModeTable.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "engine/EngineCameraContext.h"
#include "engine/EngineCore.h"
#include "engine/EngineInputHooks.h"
#include "engine/GameState.h"
#include "game/SaveGame.h"
#include "input/InputManager.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"
#include "scene/SkyDataManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qm {
namespace {

// Checks that input, the first-person eye and camera mode changes all act on one controller, that
// of the current scene's main character. The fixture makes a small game folder with the project's
// data tool, packs it and loads the scene in a real engine; the tests reach the hero through the
// engine's hooks or camera context and compare with the Character itself. Order matters: factory
// and paths first, then the package, the database, light and sky data, and the scene last. The
// mask gathers the movement flags a reset has to clear; crouch is not among them.
constexpr uint32_t kMoveBits = MoverController::RUN_KEY | MoverController::MOVING | MoverController::AUTO_MOVE |
                               MoverController::FORWARD_KEY | MoverController::BACK_KEY | MoverController::LEFT_KEY |
                               MoverController::RIGHT_KEY;

class EngineMainController : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setCurrent(engine.log.get());
        ObjectRepository::setCurrent(engine.objects.get());
        // The factory has to be set before a test calls createController, and data.txt is on disk
        // before setupFor is given the folder.
        setModelControllerFactory(&createModelController);
        std::ofstream(folder.native() + "/data.txt") << "[scene#.pak]\nscene.ms4 >> scenes\\*.txt\n";
        ASSERT_EQ(engine.paths->setupFor(folder.engine("game.exe"), folder.engine("appdata")), AppPaths::kLaunchMode);
    }
    void TearDown() override
    {
        // The engine is released while the log, repository and factory are still set, since its
        // objects may use them as they go. The globals are cleared afterwards, so the next test
        // finds no pointer into a destroyed engine.
        engine.release();
        setModelControllerFactory(nullptr);
        ObjectRepository::setCurrent(nullptr);
        Log::setCurrent(nullptr);
    }

    // The file qm-mkdata writes from text; `extension` names the output.
    std::vector<uint8_t> make(const std::string& kind, const std::string& name, const std::string& extension,
                              const std::string& text)
    {
        const std::string source = folder.native() + "/" + name + ".txt";
        const std::string out = folder.native() + "/" + name + "." + extension;
        std::ofstream(source) << text;
        // The paths are quoted for the shell and the tool's output is thrown away, so a failure
        // shows only as a nonzero exit status. The expectation does not stop the helper: it still
        // reads the output file, and a missing one gives an empty vector.
        const std::string command = "'" QM_BINARY_DIR "/bin/qm-mkdata' " + kind + " '" + source + "' '" + out +
                                    "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return bytes(out);
    }
    std::vector<uint8_t> bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // "town" with the model "hero" standing at (2, 0, 3), a character and the main one.
    Character* loadTownWithHero()
    {
        PackageWriter writer(0, 0);
        // Made before the package is filled, because an entry below reads person.mkz from the same
        // folder. The triangle reaches up to 1.5, the height that the eye test counts on.
        const std::vector<uint8_t> header =
            make("model", "person", "mh4", "source 0 0 0\nelement body\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1.5 0\n"
                                           " triangle 0 1 2\n");
        // The sky and light set sources have names of their own, town_sky and town_ls, so their
        // text files do not overwrite the scene's town.txt. Inside the package they become town
        // and town_default. The chain stops at the first entry that fails.
        const bool added =
            writer.add({".ms4", "", "town", make("scene", "town", "ms4", "name town\nobject hero person 2 0 3\n")}) &&
            writer.add({".mh4", "", "person", header}) &&
            writer.add({".mkz", "", "person", bytes(folder.native() + "/person.mkz")}) &&
            writer.add({".sky", "", "town", make("sky", "town_sky", "sky", "[day]\n(clear)\n")}) &&
            writer.add({".ls", "", "town_default", make("lightset", "town_ls", "ls", "exterior\n diffuse 255 0 0\n")});
        // The package has to be on disk before the database is built. A failure here gives null,
        // which the tests turn into a failed assertion.
        if (!added || !writer.save(folder.engine("scene000.pak")) || !engine.resourceDatabase->build())
            return nullptr;
        engine.lightSets->initialize();
        engine.skyData->initialize();
        engine.session->loadScene("town");
        Scene* town = engine.currentScene();
        auto* hero = town ? dynamic_cast<Model*>(town->findModel("hero")) : nullptr;
        if (!hero || !hero->createController(ModelController::CHARACTER))
            return nullptr;
        town->setMainCharacter(makeObjectHandle(hero));
        return dynamic_cast<Character*>(hero->controller());
    }

    // Counts the records whose whole text equals the argument, so a test can demand that a message
    // came exactly once.
    size_t logged(const std::string& text) const
    {
        size_t n = 0;
        for (const LogRecord& r : engine.log->records())
            n += r.text == text;
        return n;
    }

    test::TempFolder folder;
    EngineCore engine;
};

TEST_F(EngineMainController, InputReachesTheMainCharactersController)
{
    EngineInputHooks hooks(engine);
    // With no scene the hook gives null and logs why. The same hook object finds the hero after
    // the load, so the character is looked up at the call and not when the hook is made.
    EXPECT_EQ(hooks.mainController(), nullptr);
    EXPECT_EQ(logged("Can't get main character: load scene first"), 1u);
    Character* hero = loadTownWithHero();
    ASSERT_NE(hero, nullptr);
    InputController* c = hooks.mainController();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getType(), ModelController::CHARACTER);
    c->moveForward(true);
    c->moveLeft(true);
    c->setRun(true);
    EXPECT_EQ(hero->getState("direction"), "fw+left");
    EXPECT_TRUE(hero->isRun());
    c->flipRun(); // always-run with the run key held walks
    EXPECT_FALSE(hero->isRun());
    c->setCrouch(true);
    c->flipItem();
    EXPECT_TRUE(hero->isCrouch() && hero->isItem());
    EXPECT_EQ(c->getEyeHeight(), hero->getEyeHeight());
    // Crouch and item were switched on above; the check that follows looks only at the movement
    // bits.
    c->resetMovement();
    EXPECT_EQ(hero->keys() & kMoveBits, 0u);
    EXPECT_EQ(hero->getState("direction"), "none");
    // The argument is not the wanted state: after the reset, passing false still sets the
    // character going, and its direction is fw with no forward key pressed.
    c->switchAutoMove(false);
    EXPECT_EQ(hero->getState("direction"), "fw");
}

TEST_F(EngineMainController, TheEyeStandsOnTheMainCharacterAtItsEyeHeight)
{
    EngineCameraContext context(engine);
    Character* hero = loadTownWithHero();
    ASSERT_NE(hero, nullptr);
    const EyeController* eye = context.mainController();
    ASSERT_NE(eye, nullptr);
    // The hero's highest vertex is at 1.5, so the standing eye is at 0.93 * 1.5 = 1.395, and the
    // crouching one, checked at the end, at 0.55 * 1.5 = 0.825.
    EXPECT_FLOAT_EQ(eye->eyeHeight(), 0.93f * 1.5f);
    Pose pose;
    pose.translation = {0.0f, 1.0f, 0.0f};
    // The pose is changed in place: the hero at (2, 0, 3) turns (0, 1, 0) into (2, 1, 3), so the
    // height passed in is kept.
    eye->placeCameraPose(pose);
    EXPECT_EQ(pose.translation, (Vector3{2.0f, 1.0f, 3.0f}));
    // The camera eye blends its height to the controller's and stands on the character.
    CameraEye& cameraEye = engine.input->cameraEye();
    // The height is blended over time, so the pose is computed at 5.0 and again at 6.0, and only
    // the second result is compared with the controller's height.
    cameraEye.computePose(5.0, pose, eye);
    cameraEye.computePose(6.0, pose, eye);
    EXPECT_FLOAT_EQ(pose.translation.x, 2.0f);
    EXPECT_FLOAT_EQ(pose.translation.y, 0.93f * 1.5f);
    EXPECT_FLOAT_EQ(pose.translation.z, 3.0f);
    hero->setCrouch(true);
    EXPECT_FLOAT_EQ(eye->eyeHeight(), 0.55f * 1.5f);
}

// Input's own reset on a mode change is not attached here: what is cleared is the engine's.
TEST_F(EngineMainController, ForcedCameraModesClearTheMovementFlagsEvenForTheGameMode)
{
    Character* hero = loadTownWithHero();
    ASSERT_NE(hero, nullptr);
    // Presses forward, right and run and toggles crouch. Because flipCrouch is a toggle, the
    // second use of this helper turns crouch off again, so crouch has to be checked before it.
    const auto hold = [hero] {
        hero->moveForward(true);
        hero->moveRight(true);
        hero->setRun(true);
        hero->flipCrouch();
    };
    hold();
    // The field is written directly, so nothing is cleared yet and the call below is a real change
    // from another mode to Game.
    engine.cameraMode = CAMERA_FIXED;
    ASSERT_TRUE(engine.setCameraMode(CAMERA_GAME));
    // Of the seven bits in the mask, auto-move, back and left were never set, which leaves run,
    // moving, forward and right.
    EXPECT_EQ(hero->keys() & kMoveBits, kMoveBits & ~MoverController::AUTO_MOVE & ~MoverController::BACK_KEY &
                                            ~MoverController::LEFT_KEY)
        << "the Game mode without a forced mode keeps them";
    // The same switch from Fixed to Game is repeated with this flag as the only difference, so the
    // flag accounts for the cleared bits.
    engine.engineFlags |= ENGINE_CAMERA_FORCED;
    engine.cameraMode = CAMERA_FIXED;
    ASSERT_TRUE(engine.setCameraMode(CAMERA_GAME));
    EXPECT_EQ(hero->keys() & kMoveBits, 0u);
    EXPECT_EQ(hero->directions(), 0u) << "the direction flags go too";
    EXPECT_TRUE(hero->isCrouch()) << "crouch stays";
    // The flag is taken off and the keys are pressed again, so the clearing below can come only
    // from the Observer mode.
    engine.engineFlags &= ~uint32_t(ENGINE_CAMERA_FORCED);
    hold();
    ASSERT_TRUE(engine.setCameraMode(CAMERA_OBSERVER));
    EXPECT_EQ(hero->keys() & kMoveBits, 0u) << "any mode but Game clears them";
}

} // namespace
} // namespace qm
