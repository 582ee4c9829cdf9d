// The release of every subsystem at the end of a run, and the destruction at exit.
#include "engine/EngineCore.h"

#include "animation/AnimationManagers.h"
#include "audio/SoundSystem.h"
#include "engine/EngineMovies.h"
#include "engine/StartupTimes.h"
#include "core/config/IniFile.h"
#include "core/crash/CrashReport.h"
#include "engine/EngineLoadCreators.h"
#include "engine/EngineModelHost.h"
#include "engine/EngineScenes.h"
#include "script/PackageDataSource.h"
#include "engine/ThisMainLoop.h"
#include "engine/ThisMainWindow.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/time/TimeManager.h"
#include "engine/EngineDialogHost.h"
#include "game/DialogDataManager.h"
#include "game/DialogDataManagerScript.h"
#include "game/GameSetup.h"
#include "game/QuestDataManager.h"
#include "game/QuestLogic.h"
#include "game/SaveGame.h"
#include "game/SceneActionDataManager.h"
#include "game/WaypointDataManager.h"
#include "input/InputManager.h"
#include "model/ModelDataManager.h"
#include "objects/ObjectRepository.h"
#include "control/CharacterWorld.h"
#include "control/TargetWorld.h"
#include "pathgrid/PathGridDataManager.h"
#include "physics/PhysicsSystem.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "resources/FilePackageDBData.h"
#include "scene/LightSetLibrary.h"
#include "scene/SkyDataManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptReleaseQueue.h"
#include "script/ScriptVariableDatabases.h"
#include "script/TimerCoreAPI.h"

namespace qm {

// Runs once per run; a later call only returns.
void EngineCore::release()
{
    if (releaseDone)
        return;
    releaseDone = true;
    // What the last frame's handlers released goes before the subsystems it may name.
    ScriptReleaseQueue::drain();
    Log::systemInfo("Release resources...");
    releaseSubsystems();
    mainLoop->releaseDevice();
    mainWindow->destroyWindow();
    Log::systemInfo("Exit from game.");
    log->flush(true);
    log->close();
}

void EngineCore::releaseSubsystems()
{
    detachMovies(*this);
    sound->setScene(nullptr);
    session->finalizeScenes(timers->global(), *objects, sound->lock());
    sound->shutdown();
    questLogic->clearState();
    questLogic->releaseStacks();
    sceneActions->release();
    waypoints->release();
    animation->release();
    renderCore->deallocate();
    renderCore->shutdown();
    lightSets->release();
    skyData->release();
    physics->releaseModels();
    physics->releaseSdk();
    input->shutdown();
    questData->release();
    dialogData->release();
    scriptVariables->globals.release();
    scriptVariables->locales.release();
    scriptHost->release();
}

EngineCore::~EngineCore()
{
    destroyMembers();
}

// The members in the order of their destruction. The log takes its last records,
// and the log and the crash report forget the path table, before the table goes.
void EngineCore::destroyMembers()
{
    log->flush(true);
    log->setPathSource({});
    if (globalsAttached_)
        CrashReport::setExecutablePath({});
    scenes.reset();
    waypoints.reset();
    sceneActions.reset();
    lightSets.reset();
    // Movies hold sound tracks and the textures' hooks: both go before the sound system.
    detachMovies(*this);
    movies.reset();
    sound.reset();
    pathGrids.reset(); // its records refer to the resource context
    skyData.reset();
    disconnectModels();
    resources.reset();
    time.reset();
    timers.reset();
    config.reset();
    renderCore.reset();
    animation.reset();
    renderDevice.reset();
    dialogScript.reset(); // the "dlg" handle stops resolving
    dialogHost.reset();
    dialogData.reset();
    questData.reset();
    questLogic.reset();
    scriptHost.reset();
    scriptVariables.reset();
    loadCreators_.reset();
    objects.reset();
    input.reset();
    gameSetup.reset();
    scriptData_.reset();
    resourceDatabase.reset();
    session.reset();
    commandLine.reset();
    physics.reset();
    startArguments.reset();
    paths.reset();
    log.reset();
    mainLoop.reset();
    mainWindow.reset();
}

} // namespace qm
