// The engine object in-process: states, pause, the loop's ends, settings, save state.
#include "support/TempFolder.h"
#include "core/config/IniFile.h"
#include "engine/EngineCore.h"
#include "engine/SimulationRate.h"
#include "engine/ThisMainLoop.h"
#include "engine/ThisMainWindow.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRelease.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsScene.h"
#include "platform/os/SingleInstance.h"
#include "platform/gfx/recording/RecordingDevice.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/shader/ShaderSet.h"
#include "script/ScriptHost.h"
#include "script/ScriptReleaseQueue.h"
#include "script/ScriptVariableDatabases.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qm {
namespace {

// Drives one engine object in-process, without starting the program, and judges it by its return
// values, its public fields and the text of its log records. Before each test the engine's own log
// and object repository become the process-wide current ones, and its paths are pointed into a
// temporary folder. Tests that need settings feed ini text through a memory stream, and the save
// tests write the state to such a stream and read it back. The last test covers the simulation
// step limit and needs no engine.
class EngineCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setCurrent(engine.log.get());
        ObjectRepository::setCurrent(engine.objects.get());
        engine.paths->setupFor(folder.engine("game\\quenmire"), folder.engine("appdata"));
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the global pointers are cleared
        // while the log and the repository still exist.
        ObjectRepository::setCurrent(nullptr);
        Log::setCurrent(nullptr);
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const LogRecord& r : engine.log->records())
            out.push_back(r.text);
        return out;
    }
    size_t count(const std::string& text) const
    {
        const auto all = texts();
        return size_t(std::count(all.begin(), all.end(), text));
    }
    void configure(const std::string& text)
    {
        MemoryStream stream;
        stream.write(text.data(), int32_t(text.size()));
        // Writing leaves the position at the end of the text; without the rewind the parser would
        // find nothing to read.
        stream.setPosition(0);
        engine.config->parse(stream, true);
    }

    // Declared before the engine and so destroyed after it: the folder is still there while the
    // engine shuts down.
    test::TempFolder folder;
    EngineCore engine;
};

TEST_F(EngineCoreTest, PausingTwiceLogsTwiceAndStopsTheGameClockOnce)
{
    engine.setPaused(true);
    engine.setPaused(true);
    EXPECT_EQ(count("Pause [ON]"), 2u);
    EXPECT_EQ(engine.engineFlags & ENGINE_PAUSED, uint32_t(ENGINE_PAUSED));
    // The second pause logs again but leaves the clock's count at 1, so a single unpause below
    // brings it back to 0.
    EXPECT_EQ(engine.time->game().paused, 1);
    engine.setPaused(false);
    EXPECT_EQ(engine.engineFlags & ENGINE_PAUSED, 0u);
    EXPECT_EQ(engine.time->game().paused, 0);
}

// A game that logs every frame for hours keeps a bounded number of records in memory, the
// newest; the file keeps them all (LogTest).
TEST_F(EngineCoreTest, TheLogKeepsABoundedNumberOfRecordsInMemory)
{
    // Five times the 10,000 records allowed, so old ones must have been dropped, while the last,
    // number 49999, must still be there.
    for (int i = 0; i < 50000; ++i)
        Log::info("Create sound [hum%d]", i);
    EXPECT_LE(engine.log->recordCount(), 10000u);
    EXPECT_EQ(engine.log->records().back().text, "Create sound [hum49999]");
}

TEST_F(EngineCoreTest, UnknownStateIsStoredAndLogged)
{
    EXPECT_TRUE(engine.switchGameStateGuarded(5));
    EXPECT_EQ(engine.gameState, 5);
    EXPECT_EQ(count("Game state 5 NOT implemented"), 1u);
}

TEST_F(EngineCoreTest, ErrorStateIsKeptAndReleaseRunsOnce)
{
    EXPECT_FALSE(engine.switchGameStateGuarded(GAME_EXIT_ERROR));
    // A plain exit asked for after the error must not replace the stored error state.
    EXPECT_FALSE(engine.switchGameStateGuarded(GAME_EXIT));
    EXPECT_EQ(engine.gameState, GAME_EXIT_ERROR);
    EXPECT_TRUE(engine.releaseDone);
    // The release closed the log; the second request only logged, after it.
    EXPECT_EQ(count("Release resources..."), 0u);
    EXPECT_EQ(count("Releasing game loop..."), 1u);
}

TEST_F(EngineCoreTest, QuitPostedByTheRenderDeviceEndsTheLoop)
{
    engine.renderDevice->requestQuit();
    engine.mainLoop->run(engine); // returns at once instead of running frames forever
    EXPECT_EQ(engine.runState, 1);
}

TEST_F(EngineCoreTest, DeviceRecreationRestoresTexturesAndLetsScriptsRunAgain)
{
    // The variable is set only around connect(), which chooses the card from it, and is removed
    // before the assertion so that a failure doesn't leak it into later tests. The cast to
    // RecordingDevice below relies on this choice.
    setenv("QM_GFX", "recording", 1);
    const bool connected = engine.renderDevice->connect();
    unsetenv("QM_GFX");
    ASSERT_TRUE(connected);
    engine.renderDevice->current().windowMode = true;
    ASSERT_TRUE(engine.renderDevice->createDevice());
    ASSERT_TRUE(engine.renderCore->initForDevice());
    ASSERT_TRUE(engine.renderCore->allocateRenderObjects());
    engine.scriptHost->setScriptsDisabled(true); // as a reload cut off by the loss leaves it

    static_cast<gfx::RecordingDevice*>(engine.renderDevice->device())->loseDevice();
    // The first check after the loss reports the device unusable. The second makes it anew yet
    // still returns false for that step, so success is read from state() instead.
    EXPECT_FALSE(engine.renderDevice->checkDevice());
    EXPECT_FALSE(engine.renderDevice->checkDevice()); // re-created by this step
    EXPECT_EQ(engine.renderDevice->state(), RenderDevice::kUsable);
    // The textures must hold the device now in use; a pointer to the lost one would dangle.
    EXPECT_EQ(engine.renderCore->textures().environment().device, engine.renderDevice->device());
    EXPECT_FALSE(engine.scriptHost->scriptsDisabled());
    // The scripts hear of the reload: here through the messages of unnamed handlers.
    std::vector<std::string> texts;
    for (const LogRecord& r : engine.log->records())
        texts.push_back(r.text);
    const auto start = std::find(texts.begin(), texts.end(), "Event [game.onStartReload] NOT initialized");
    EXPECT_NE(start, texts.end());
    // The search begins at the start message, so it also proves the order: a finish logged earlier
    // would not be found.
    EXPECT_NE(std::find(start, texts.end(), "Event [game.onFinishReload] NOT initialized"), texts.end());
    engine.renderCore->shutdown();
}

TEST_F(EngineCoreTest, ShaderTimeFollowsTheRealClocksCycle)
{
    // 12.5 gives 12.5 * 12.5 = 156.25 and 1 / 12.5 = 0.08. The first two are exact in binary, so
    // the floats can be compared without a tolerance.
    engine.time->real().cycle = 12.5;
    ASSERT_NE(engine.renderCore->shaders(), nullptr);
    engine.renderCore->shaders()->resetFrame();
    const ShaderEngineValues& v = engine.renderCore->shaders()->engineValues();
    EXPECT_EQ(v.time, 12.5f);
    EXPECT_EQ(v.timeSquared, 156.25f);
    EXPECT_EQ(v.timeInverse, 0.08f);
}

TEST_F(EngineCoreTest, WindowCloseStopsTheLoopAndLogsExit)
{
    engine.mainWindow->handleEvent({os::WindowEventType::Close, {}});
    EXPECT_EQ(engine.runState, 1);
    EXPECT_TRUE(engine.mainLoop->quitPosted());
    EXPECT_EQ(count("Exit"), 1u);
    // The quit is already posted, so this run returns instead of presenting frames and leaves the
    // run state at 1.
    engine.mainLoop->run(engine);
    EXPECT_EQ(engine.runState, 1);
}

TEST_F(EngineCoreTest, FocusFollowsTheWindowMessages)
{
    engine.mainWindow->handleEvent({os::WindowEventType::Deactivate, {}});
    EXPECT_FALSE(engine.mainWindow->active);
    engine.mainWindow->handleEvent({os::WindowEventType::Activate, {}});
    EXPECT_TRUE(engine.mainWindow->active);
}

TEST_F(EngineCoreTest, ScriptQuitSetsRunStateTwo)
{
    engine.quitFromScript();
    // 2 tells a script's exit from the 1 that a window close or the render device's quit leaves.
    EXPECT_EQ(engine.runState, 2);
    EXPECT_EQ(count("Called exit from script"), 1u);
}

TEST_F(EngineCoreTest, ConfiguredLanguageWinsOverTheRegistryOne)
{
    const std::string config = folder.native() + "/config";
    std::filesystem::create_directories(config + "/quenmire");
    // On this platform an ini file under the configuration folder serves as the registry, with the
    // key path as its section name; reglang below names that section.
    std::ofstream(config + "/quenmire/registry.ini") << "[Software\\Quenmire\\Demo]\nlang=de\n";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    configure("[game]\nreglang = Software\\Quenmire\\Demo\nlang = FR\ndebug_lang = uk\n");
    engine.readLanguage();
    ::unsetenv("XDG_CONFIG_HOME");

    // Kept in one local because texts() returns a new vector on each call, and the two iterators
    // can be compared only within the same one.
    const auto all = texts();
    const auto registry = std::find(all.begin(), all.end(), "Detected language selection from registry [de]");
    const auto configured = std::find(all.begin(), all.end(), "Detected language selection in configuration file [FR]");
    ASSERT_NE(registry, all.end());
    ASSERT_NE(configured, all.end());
    EXPECT_LT(registry, configured);
    // The configured FR replaces the registry's de and is stored in lower case.
    EXPECT_STREQ(engine.paths->get(AppPaths::kLanguage), "fr");
    EXPECT_STREQ(engine.paths->get(AppPaths::kDebugLanguage), "uk");
}

TEST_F(EngineCoreTest, TitleWithColonAndControlCharacterNamesTheUserFolder)
{
    ScriptVariable* title = engine.scriptVariables->locales.root().createPath("system.SF_ui_title");
    ASSERT_NE(title, nullptr);
    // The hex escape ends at the T, which is no hex digit. The colon and the control character
    // each become a space, so the colon and the space after it leave two in the folder name.
    title->setWideString(u"Demo: Part\x01Two");
    engine.applyWindowTitle();
    EXPECT_STREQ(engine.paths->get(AppPaths::kTitle), "demo  part two");
}

TEST_F(EngineCoreTest, EmptyTitleKeepsTheDefaultUserFolder)
{
    ScriptVariable* title = engine.scriptVariables->locales.root().createPath("system.SF_ui_title");
    ASSERT_NE(title, nullptr);
    title->setWideString(u"");
    engine.applyWindowTitle();
    EXPECT_STREQ(engine.paths->get(AppPaths::kTitle), "game");
    EXPECT_NE(std::string(engine.paths->get(AppPaths::kSetupIni)).find("\\Games\\game\\setup.ini"), std::string::npos);
    EXPECT_EQ(count("Game title [] can't name the user folder"), 1u);
}

TEST_F(EngineCoreTest, SaveStateWithoutSceneReadsEveryPartThenFails)
{
    engine.scriptVariables->globals.root();
    engine.engineFlags = ENGINE_PAUSED | ENGINE_CAMERA_MODE_A;
    engine.cameraMode = 7;
    MemoryStream saved;
    ASSERT_GT(engine.writeState(saved), 4 + TimeManager::kSavedSize);
    // Cleared so that the flags found after the read can only have come from the stream.
    engine.engineFlags = 0;
    saved.setPosition(0);
    // The read fails for want of a scene, but only after the flags and the camera mode are
    // restored, so a caller must not take -1 to mean that the engine is unchanged.
    EXPECT_EQ(engine.readState(saved), -1);
    EXPECT_EQ(count("Current scene not selected"), 1u);
    EXPECT_EQ(engine.engineFlags, uint32_t(ENGINE_PAUSED | ENGINE_CAMERA_MODE_A));
    EXPECT_EQ(engine.cameraMode, 1);
    EXPECT_EQ(saved.tell(), saved.size()); // every part was read
}

TEST_F(EngineCoreTest, TruncatedPhysicsImageFailsTheRead)
{
    engine.scriptVariables->globals.root();
    MemoryStream saved;
    ASSERT_GT(engine.writeState(saved), 0);
    // The physics count is the u32 before the object section; claim more than remains.
    MemoryStream objects;
    // The objects are written a second time only to learn their length. They end the stream, so
    // with 1,000 bytes saved and 200 of objects the count would stand at 796. A section added
    // after the objects would break this sum.
    const int32_t objectBytes = engine.objects->write(objects);
    const int32_t countAt = saved.size() - objectBytes - 4;
    const uint32_t huge = 0x7fffffff;
    saved.writeAt(countAt, &huge, 4);
    saved.setPosition(0);
    EXPECT_LT(engine.readState(saved), 0);
}

// What physics releases goes to the script release queue: kept while a call runs.
TEST_F(EngineCoreTest, PhysicsReleasesWaitForTheDrainWhileACallRuns)
{
    auto* yard = new PhysicsScene("yard", engine.physics.get());
    // Taken before the release, since the pointer must not be used afterwards; the handle stops
    // resolving at once, even while the object waits in the queue.
    const uint32_t handle = makeObjectHandle(yard);
    {
        // Its end closes the call, and the drain has to come after that to empty the queue.
        const ScriptCallScope call;
        ObjectRelease::release(yard);
        EXPECT_EQ(resolveObjectHandle(handle), nullptr);
        EXPECT_EQ(ScriptReleaseQueue::pending(), 1u);
    }
    ScriptReleaseQueue::drain();
    EXPECT_EQ(ScriptReleaseQueue::pending(), 0u);
}

TEST_F(EngineCoreTest, CloseSignalsAreCaughtBeforeTheInstanceCheck)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards the pointer
    // serves only to tell whether the variable was set.
    const std::string savedDataHome = dataHome ? dataHome : "";
    ::setenv("XDG_DATA_HOME", folder.native().c_str(), 1);
    // Holds the lock under the temporary data folder, so the test doesn't collide with a copy of
    // the program running for the same user.
    os::SingleInstance other;
    ASSERT_EQ(other.acquire(EngineCore::kInstanceName), os::SingleInstance::Outcome::Acquired);
    struct sigaction defaults{};
    // Both signals go back to the default first; otherwise a handler left by an earlier test would
    // let the check below pass.
    defaults.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &defaults, nullptr);
    ::sigaction(SIGINT, &defaults, nullptr);

    EXPECT_EQ(engine.start(StartArguments{}), 1); // the other instance holds the lock
    for (const int sig : {SIGTERM, SIGINT}) {
        struct sigaction now{};
        ::sigaction(sig, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_DFL) << sig;
    }
    if (dataHome)
        ::setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(SimulationRate, StepLimitHasAFloorOfTen)
{
    struct Case { float fps; double limit; };
    // At 60 the limit is one frame, 1/60 s. At 5 a frame would be 0.2 s, but the rate counts as 10
    // and gives 0.1, as does 10 itself. NAN compares false with every number, so a plain "below
    // ten" test would miss it; it and negative rates must give 0.1 too.
    for (const Case c : {Case{5.0f, 0.1}, Case{60.0f, 1.0 / 60.0}, Case{10.0f, 0.1}, Case{NAN, 0.1}, Case{-3.0f, 0.1}})
        EXPECT_DOUBLE_EQ(simulationStepLimit(c.fps), c.limit) << c.fps;
}

} // namespace
} // namespace qm
