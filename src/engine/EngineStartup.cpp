// The two start-up phases of the engine object.
#include "engine/EngineCore.h"

#include "animation/AnimationFileList.h"
#include "animation/AnimationManagers.h"
#include "animation/AnimationsBinding.h"
#include "animation/MorphFileList.h"
#include "audio/SoundSystem.h"
#include "core/config/IniFile.h"
#include "engine/DebugSwitches.h"
#include "engine/EngineInput.h"
#include "engine/EngineMovies.h"
#include "engine/EngineOverlay.h"
#include "engine/EngineSound.h"
#include "engine/StartupTimes.h"
#include "script/PackageDataSource.h"
#include "engine/ThisMainWindow.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "game/DialogDataManager.h"
#include "game/GameSetup.h"
#include "game/QuestDataManager.h"
#include "input/InputManager.h"
#include "physics/PhysicsSystem.h"
#include "physics/SurfaceDataManager.h"
#include "platform/os/BuildInfo.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/shader/ShaderSet.h"
#include "resources/FilePackageDBData.h"
#include "scene/LightSetLibrary.h"
#include "scene/light/KzLight.h"
#include "scene/SkyDataManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"
#include "script/ScriptVariableDatabases.h"

#include <string>

namespace qm {

// Runs the first start-up phase and stops at the first required step that fails. The order is a
// chain of needs: the paths come before the settings, the packages before the renderer that reads
// them, and the window before the device. A wrong launch mode is the only failure that calls
// releaseGuarded() here; the later ones just return to the caller.
bool EngineCore::initSystem()
{
    // setup() prepares the paths and also yields the launch mode, so it runs even when the game
    // isn't going to start.
    commandLine->launchMode = paths->setup();
    if (commandLine->launchMode != CommandLine::kPlayGame) {
        Log::error("Invalid command line arguments");
        releaseGuarded();
        return false;
    }
    logBuildTime();
    readSettings();
    log->setEnabled(true);
    resourceDatabase->setResourceLog((debugFlags & DEBUG_RESOURCE_LOG) != 0);
    // time() hands back the lambda's own result, so a step is measured and checked in one
    // expression.
    if (!startupTimes->time("packages", [this] { return resourceDatabase->build(); }))
        return Log::error("Can't initialize game file resources database");
    if (!scriptVariables->initialize())
        return Log::error("Can't initialize game variables");
    applyWindowTitle();
    if (!renderDevice->connect())
        return false;
    // The shader package is read while the window and the device are made.
    if (ShaderSet* shaders = renderCore->shaders())
        shaders->prefetchPackage();
    // The config and the setup file's path are attached first, so init() has them when it runs.
    gameSetup->attachConfig(*config, paths->get(AppPaths::kSetupIni));
    gameSetup->init(true);
    // fullScreen is the inverse of the device's windowMode and is set before create(), which makes
    // the window.
    mainWindow->fullScreen = !renderDevice->current().windowMode;
    if (!startupTimes->time("window", [this] { return mainWindow->create(); }))
        return false;
    // The caption is given the script variables' locales, one reason why
    // scriptVariables->initialize() has to come earlier.
    if (!mainWindow->applyCaption(startArguments->instance, &scriptVariables->locales,
                                  renderDevice->current().windowMode))
        return Log::error(" Can't open application window");
    return initDevices();
}

// A missing build time is logged as an error but doesn't stop start-up, since nothing is returned
// to initSystem().
void EngineCore::logBuildTime()
{
    const auto built = os::buildTime();
    if (!built) {
        Log::error("GAME VERSION UNDEFINED");
        return;
    }
    std::string text = os::ctimeText(*built);
    // ctime-style text ends with a line break, which would push the closing bracket onto a new log
    // line. The empty() test comes first because back() on an empty string is undefined.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    Log::systemInfo("--------------------------------------------");
    Log::systemInfo("Build from: [%s]", text.c_str());
    Log::systemInfo("--------------------------------------------");
}

// The last part of initSystem(): it needs the window to exist, then makes the device, and after
// that the render core's resources and objects that are built on it.
bool EngineCore::initDevices()
{
    // The device gets its window handle before createDevice() is called.
    renderDevice->setFocusWindow(mainWindow->window().nativeWindow());
    attachOverlay(*this);
    if (!startupTimes->time("device", [this] { return renderDevice->createDevice(); }))
        return Log::error("Can't initialize video device");
    KzLight::setDetailsLevel(renderDevice->current().details);
    renderCore->setResourceLog((debugFlags & DEBUG_RESOURCE_LOG) != 0);
    // The render core gets the packages before initForDevice(), whose measured time includes the
    // shader package read.
    renderCore->setPackages(resourceDatabase.get());
    renderCore->setSplashFolder(paths->get(AppPaths::kDataFolder));
    // The result is kept instead of tested at once, so that noteShaderPackageRead() corrects the
    // times on failure too.
    const bool rendererUp = startupTimes->time("shader_set", [this] { return renderCore->initForDevice(); });
    noteShaderPackageRead();
    if (!rendererUp)
        return Log::error("Can't initialize render device");
    if (!renderCore->initResources(*config))
        return Log::error("render engine initialization failed");
    if (!renderCore->allocateRenderObjects())
        return Log::error("Fail to allocate render engine specifications data");
    // The splash is only timed. Its result is dropped, so a splash that can't be shown doesn't
    // fail start-up.
    startupTimes->time("splash", [this] { return renderCore->showSplash(); });
    return true;
}

// The shader set's time holds the package read: the start-up times show them apart.
void EngineCore::noteShaderPackageRead()
{
    const ShaderSet* shaders = renderCore->shaders();
    if (!shaders)
        return;
    // Moves the read time from one entry to the other and keeps the sum: with 900 measured and 300
    // of it reading, shader_set ends at 600 and package_read gains 300.
    startupTimes->add("shader_set", -shaders->packageReadTime());
    startupTimes->add("package_read", shaders->packageReadTime());
}

// Runs the second phase, the game systems, and also returns at the first failure. What a system
// needs is attached or registered before that system starts: input services before input, script
// classes before the script host, sound services before sound.
bool EngineCore::initEngine()
{
    if (!lightSets->initialize())
        return Log::error("Can't initialize light settings data");
    if (!skyData->initialize())
        return Log::error("Can't initialize sky settings data");
    if (debugFlags & DEBUG_RESOURCE_LOG)
        Log::systemInfo("Search for input devices");
    if (!attachInputServices(*this))
        return false;
    if (!input->init())
        return Log::error("Input devices not found");
    Log::systemInfo("Input devices initialized");
    scriptHost->setDebugFlags(uint32_t(debugFlags));
    // The lambdas below hold references to the animation manager's file lists, not copies, so
    // those lists must live as long as the registrations can be called.
    AnimationFileList& animationFiles = animation->files();
    scriptHost->registrations().set(ScriptRegistrations::kAnimations,
        [&animationFiles](lua_State* L) { registerAnimationsScriptClass(L, animationFiles); });
    MorphFileList& morphFiles = animation->morphFiles();
    scriptHost->registrations().set(ScriptRegistrations::kMorph,
        [&morphFiles](lua_State* L) { registerMorphScriptClass(L, morphFiles); });
    // Both class registrations are set by now, so they are in place while the script host
    // initializes.
    if (!startupTimes->time("scripts", [this] { return scriptHost->initialize(*scriptData_); }))
        return Log::error("Can't initialize script engine");
    if (!physics->surfaces().initialize())
        return Log::error("Physics engine NOT initialized");
    attachSoundServices(*this);
    if (!startupTimes->time("sound", [this] { return sound->start(); }))
        return Log::error("Sound NOT initialized");
    attachMovies(*this);
    if (!animation->readTrackerSettings(config.get()))
        return Log::error("Animation core NOT initialized");
    if (!questData->initialize())
        return Log::error("Can't initialize quests engine");
    if (!dialogData->initialize())
        return Log::error("Can't initialize dialogs engine");
    Log::systemInfo("Engine initialization done");
    log->flush(true);
    return true;
}

} // namespace qm
