/*
 * Builds the one engine object, wires its members together and takes the game from start to
 * release. The constructor creates the members, and connectMembers then links those that need one
 * another. start takes the instance lock, attaches the global services, initialises system and
 * engine, and enters GAME_LOOP; switchGameState runs the loop and goes on to GAME_EXIT, which
 * calls the release. Closing the window or quitting from a script just stops the loop, and the
 * release follows when it returns.
 */
#include "engine/EngineCore.h"

#include "animation/AnimationManagers.h"
#include "audio/SoundSystem.h"
#include "core/config/IniFile.h"
#include "core/crash/CrashReport.h"
#include "core/crash/GuardedCall.h"
#include "engine/EngineDialogHost.h"
#include "engine/EngineLoadCreators.h"
#include "engine/EngineModelHost.h"
#include "engine/EngineScenes.h"
#include "engine/EngineMovies.h"
#include "engine/EngineOptions.h"
#include "engine/EngineQuests.h"
#include "engine/EngineSoundCommands.h"
#include "engine/StartupTimes.h"
#include "script/PackageDataSource.h"
#include "engine/ThisMainLoop.h"
#include "engine/ThisMainWindow.h"
#include "core/log/Log.h"
#include "core/log/LogFlushSwitch.h"
#include "core/paths/AppPaths.h"
#include "core/time/TimeManager.h"
#include "game/DialogDataManager.h"
#include "game/DialogDataManagerScript.h"
#include "game/GameSetup.h"
#include "game/QuestDataManager.h"
#include "game/QuestLogic.h"
#include "game/SaveGame.h"
#include "game/SceneActionDataManager.h"
#include "game/WaypointDataManager.h"
#include "input/InputManager.h"
#include "objects/ObjectRelease.h"
#include "objects/ObjectRepository.h"
#include "control/CharacterWorld.h"
#include "control/TargetWorld.h"
#include "pathgrid/PathGridDataManager.h"
#include "physics/PhysicsFilterGlobals.h"
#include "physics/PhysicsSystem.h"
#include "platform/os/CrashSignals.h"
#include "platform/os/MainWindow.h"
#include "platform/os/MessageBox.h"
#include "model/ModelDataManager.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "resources/FilePackageDBData.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"
#include "scene/SkyDataManager.h"
#include "scene/sky/Sky.h"
#include "resources/manager/ResourceContext.h"
#include "script/ScriptHost.h"
#include "script/ScriptReleaseQueue.h"
#include "script/ScriptVariableDatabases.h"
#include "script/TimerCoreAPI.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace qm {
namespace {

// Starting values; the entry at index 8, 3000, is what EngineCameraContext::nearObjectDistance
// returns until it is changed. Too many entries would not compile, too few would leave zeros at
// the end.
constexpr float kDefaultSceneRenderSettings[EngineCore::kSceneRenderSettingCount] = {
    0.5f, 6.0f, 50.0f, 0.5f, 0.4f, 1.0f, 0.9f, 1000.0f, 3000.0f, 1.0f, 1.0f, 1.0f,
};

// Constructed during static initialisation, before start makes the log and the object repository
// current, so the constructor must not rely on those services.
EngineCore g_engine;

} // namespace

EngineCore& EngineCore::instance()
{
    return g_engine;
}

// Builds every member; no file, window or device work happens here.
EngineCore::EngineCore()
    : startArguments(std::make_unique<StartArguments>()),
      commandLine(std::make_unique<CommandLine>()),
      paths(std::make_unique<AppPaths>()),
      log(std::make_unique<Log>()),
      mainLoop(std::make_unique<ThisMainLoop>(*this)),
      mainWindow(std::make_unique<ThisMainWindow>()),
      resourceDatabase(std::make_unique<FilePackageDBData>(*paths)),
      objects(std::make_unique<ObjectRepository>()),
      gameSetup(std::make_unique<GameSetup>()),
      session(std::make_unique<SaveGame>()),
      time(std::make_unique<TimeManager>()),
      resources(std::make_unique<ResourceContext>(ResourceContext{*resourceDatabase, *time, *session})),
      skyData(std::make_unique<SkyDataManager>(*resourceDatabase, *resources)),
      lightSets(std::make_unique<LightSetLibrary>(*resourceDatabase,
                                                  [this] { return renderDevice->current().details; })),
      scriptHost(std::make_unique<ScriptHost>()),
      scriptVariables(std::make_unique<ScriptVariableDatabases>(*resourceDatabase)),
      sceneActions(std::make_unique<SceneActionDataManager>(*resourceDatabase, *resources)),
      waypoints(std::make_unique<WaypointDataManager>(*resources)),
      questData(std::make_unique<QuestDataManager>(*resourceDatabase, *resources)),
      questLogic(std::make_unique<QuestLogic>()),
      dialogData(std::make_unique<DialogDataManager>(*resourceDatabase, *resources)),
      input(std::make_unique<InputManager>()),
      sound(std::make_unique<SoundSystem>()),
      renderDevice(std::make_unique<RenderDevice>()),
      renderCore(std::make_unique<RenderCore>(*renderDevice)),
      animation(std::make_unique<AnimationManagers>(*resources)),
      physics(std::make_unique<PhysicsSystem>(*resourceDatabase, *resources)),
      pathGrids(std::make_unique<PathGridDataManager>(*resources)),
      config(std::make_unique<IniFile>()),
      scriptData_(std::make_unique<PackageDataSource>(*resourceDatabase)),
      loadCreators_(std::make_unique<EngineLoadCreators>(*objects, sound.get()))
{
    // Built during construction, so destroyed after the engine object.
    (void)PhysicsFilterGlobals::instance();
    timers = std::make_unique<TimerCoreAPI>(scriptHost.get());
    startupTimes = std::make_unique<StartupTimes>();
    scenes = std::make_unique<EngineScenes>(*this);
    // The load creators were built before scenes existed, so they get scenes and dialogs
    // afterwards.
    loadCreators_->attachScenes(scenes.get());
    loadCreators_->attachDialogs(dialogData.get());
    config->savePending = true;
    std::memcpy(sceneRenderSettings, kDefaultSceneRenderSettings, sizeof sceneRenderSettings);
    Sky::setRenderTuning(sceneRenderSettings);
    std::strncpy(autoCameraName, "auto", sizeof autoCameraName - 1);
    connectMembers();
}

// What the members need of one another; nothing here touches a file or a device.
void EngineCore::connectMembers()
{
    scriptHost->attachVariables(*scriptVariables, paths.get());
    scriptHost->attachTimers(*timers);
    PhysicsSystem::setCurrent(physics.get());
    // Physics frees its released triggers and models through the script release queue.
    ObjectRelease::setReleaser(&ScriptReleaseQueue::releaseObject);
    attachSoundScripts(*this);
    scriptHost->setSessionFlags(&session->flags);
    // The scene is looked up on each call, so the timers follow a scene change; without a scene
    // the answer is null.
    timers->setSceneTimers([this]() -> TimerCore* {
        Scene* scene = currentScene();
        return scene ? &scene->timers() : nullptr;
    });
    mainWindow->setRenderDevice(renderDevice.get());
    renderCore->attachShaders(*paths);
    // A closed window posts the quit, marks runState 1 and stops the loop, but frees nothing
    // itself; the release comes after the loop returns. quitFromScript uses runState 2 and posts
    // no quit.
    mainWindow->setCloseHandler([this] {
        mainLoop->postQuit();
        runState = 1;
        mainLoop->stopThread();
    });
    connectRenderer();
    scenes->connect();
    connectModels();
    attachGameSetup(*this);
    attachDialogs(*this);
    attachQuests(*this);
}

// Returns 0 after the game has run, 1 when the instance lock or the system initialisation fails
// and 2 when the engine initialisation fails. The order matters: the lock comes before the
// globals, so a second run leaves without having attached the log file.
int EngineCore::start(const StartArguments& arguments)
{
    // From here on SIGINT and SIGTERM end the run through the loop's release, even
    // before the window exists.
    os::MainWindow::catchCloseSignals();
    switch (singleInstance_.acquire(kInstanceName)) {
    case os::SingleInstance::Outcome::Acquired:
        break;
    case os::SingleInstance::Outcome::HeldByAnother:
        os::showErrorMessage("Error", "Other application instance already run");
        return 1;
    case os::SingleInstance::Outcome::Unavailable:
        // Without the lock a second run could share the log and the saves: no run.
        os::showErrorMessage("Error", ("Can't lock the application instance " + singleInstance_.failure()).c_str());
        return 1;
    }
    *startArguments = arguments;
    attachGlobals();
    if (!initSystemGuarded()) {
        Log::error("Can't initialize system resources");
        switchGameStateGuarded(GAME_EXIT_ERROR);
        return 1;
    }
    if (!initEngineGuarded()) {
        Log::error("Can't initialize engine resources");
        switchGameStateGuarded(GAME_EXIT_ERROR);
        return 2;
    }
    Log::systemInfo("Play game");
    // Does not return until the loop has ended and the release has been run.
    switchGameStateGuarded(GAME_LOOP);
    return 0;
}

// The program-wide services reach this object's members: the log (writing to the path
// table's log file), the object repository and the crash report's executable path.
void EngineCore::attachGlobals()
{
    globalsAttached_ = true;
    Log::setCurrent(log.get());
    ObjectRepository::setCurrent(objects.get());
    AppPaths* table = paths.get();
    // The lambda reads the table when it is called, not now, so an entry filled in later is still
    // found. It holds a raw pointer, so paths must outlive its use.
    log->setPathSource([table] { return std::string(table->get(AppPaths::kLogFile)); });
    // QM_LOG_FLUSH=each (tests): a line reaches the file when it is logged.
    const char* flush = std::getenv("QM_LOG_FLUSH");
    // The null test comes first, because a string_view must not be built from null. Any other
    // text, such as "1", leaves the switch off.
    setLogFlushEachRecord(flush && std::string_view(flush) == "each");
    CrashReport::setExecutablePath([table] { return std::string(table->get(AppPaths::kExecutablePath)); });
}

// Each stage has its own guard text, so the message tells in which one an exception arose.
bool EngineCore::initSystemGuarded()
{
    return guardedCall("Exception at game system initialize", [this] { return initSystem(); }, false);
}

bool EngineCore::initEngineGuarded()
{
    return guardedCall("Exception at game initialize", [this] { return initEngine(); }, false);
}

bool EngineCore::switchGameStateGuarded(int32_t state)
{
    return guardedCall("Exception at game state processing", [this, state] { return switchGameState(state); }, false);
}

void EngineCore::releaseGuarded()
{
    guardedRun("Exception at game release", [this] { release(); });
}

// Entering GAME_LOOP covers the rest of the run: start script, main loop, then GAME_EXIT with the
// release through a nested call. The result says whether the game is still going on, so after a
// normal run it is false.
bool EngineCore::switchGameState(int32_t state)
{
    // GAME_EXIT_ERROR sticks: a later GAME_EXIT leaves the stored state alone. The switch below
    // still follows the argument, so a failed start script passes through the release twice, once
    // for each state.
    if (gameState != GAME_EXIT_ERROR)
        gameState = state;
    switch (state) {
    case GAME_LOOP:
        Log::systemInfo("Enter game loop mode");
        if (scriptHost->runStartUp("game_start")) {
            mainLoop->run(*this);
        } else {
            Log::error("Scene initialization SCRIPT crashed.");
            // Flushed before the release begins, so that the error is not left in memory if the
            // release fails.
            log->flush(true);
            switchGameStateGuarded(GAME_EXIT_ERROR);
        }
        Log::systemInfo("Exit from game");
        switchGameStateGuarded(GAME_EXIT);
        return gameState < GAME_EXIT;
    case GAME_EXIT:
    case GAME_EXIT_ERROR:
        Log::systemInfo("Releasing game loop...");
        releaseGuarded();
        return false;
    default:
        Log::error("Game state %i NOT implemented", state);
        return gameState < GAME_EXIT;
    }
}

void EngineCore::setPaused(bool on)
{
    Log::scriptInfo("Pause [%s]", on ? "ON" : "OFF");
    // The line above is logged even without a change. This test must stay, since the XOR below
    // flips the bit: a second setPaused(true) would otherwise clear the flag while the clock stays
    // paused.
    if (((engineFlags & ENGINE_PAUSED) != 0) == on)
        return;
    engineFlags ^= ENGINE_PAUSED;
    time->game().paused = on ? 1 : 0;
}

// Asks the loop to stop and returns to the caller; the release runs later, once mainLoop->run
// comes back in switchGameState.
void EngineCore::quitFromScript()
{
    Log::systemInfo("Called exit from script");
    runState = 2;
    mainLoop->stopThread();
    Log::systemInfo("Exit");
}

// Can be null, so callers test it; the session keeps track of the current scene, not the engine.
Scene* EngineCore::currentScene() const
{
    return session->currentScene();
}

bool EngineCore::crashReported() const
{
    return os::crashTaken();
}

} // namespace qm
