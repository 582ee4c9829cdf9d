// What the game session asks of the engine around a restore, a save and the loading screen.
#include "engine/EngineScenes.h"

#include "audio/SoundSystem.h"
#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "engine/EngineCore.h"
#include "game/QuestLogic.h"
#include "game/SaveGame.h"
#include "input/InputController.h"
#include "input/InputHooks.h"
#include "input/InputManager.h"
#include "physics/PhysicsScene.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/proc/ProcSaveScreenShot.h"
#include "render/texture/TextureRegistry.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"
#include "script/ScriptVariableDatabases.h"
#include "script/TimerCoreAPI.h"

#include <string>

namespace qm {

namespace {

constexpr double kLoadingPhysicsStep = 0.01;

// Null both when no texture has this name and when the texture found is of another type, so
// callers need a single check.
ProcSaveScreenShot* saveScreenShot(RenderCore& core, const std::string& name)
{
    return dynamic_cast<ProcSaveScreenShot*>(core.textures().find(name));
}

} // namespace

void EngineScenes::attachGameScriptServices()
{
    // The lambdas below are kept in the session's services and run later. They refer to the engine
    // object through this reference, so the engine must outlive those services.
    EngineCore& e = engine_;
    GameScriptServices& services = e.session->scriptServices;
    services.isDemoMode = [&e] {
        bool demo = false;
        return e.config->category("game").variable("demo").getBool(demo, false);
    };
    // Nothing sets the input manager's mode text: the game is always in game mode.
    services.isGameMode = [] { return true; };
    services.traceCall = [&e] { e.scriptHost->traceCall(); };
    services.playCamera = [&e](const char* commands) {
        // The time is captured when the script makes the call, not when the service is attached,
        // so the camera commands start from the current clock.
        FrameTimeStep step;
        step.capture(*e.time);
        return e.playCameraScript(commands, step);
    };
}

void EngineScenes::releaseUnusedSceneData()
{
    engine_.renderCore->releaseUnreferenced();
    engine_.log->flush(false);
}

void EngineScenes::finishLoadingStep()
{
    // A scene without physics has nothing to step. Otherwise one step is simulated and its results
    // are fetched in the same call, so no simulation is left pending when the loading step ends.
    PhysicsScene* physics = engine_.currentPhysicsScene();
    if (!physics)
        return;
    FrameTimeStep step;
    step.capture(*engine_.time, kLoadingPhysicsStep);
    physics->simulate(step);
    physics->fetchResults();
}

void EngineScenes::callHandler(const std::string& name)
{
    engine_.scriptHost->run(name.c_str());
}

// One frame of the loading screen: only the still-frames, and only when the world clock moved.
void EngineScenes::redrawProgress()
{
    // The clocks advance first because the step captured next is measured from them. If two calls
    // come so close together that the world step is 0.0, the second returns before it touches
    // sound, overlay or screen.
    engine_.time->advanceWorldClocks();
    FrameTimeStep step;
    step.capture(*engine_.time, -1.0);
    if (step.world.step == 0.0)
        return;
    engine_.sound->update(step);
    engine_.renderCore->overlay().tick(step);
    // Sound and overlay keep advancing while there is no device; only presenting depends on one.
    if (engine_.renderDevice->hasDevice())
        engine_.renderCore->presentStillFrames();
}

void EngineScenes::resetInput()
{
    FrameTimeStep step;
    step.capture(*engine_.time, -1.0);
    engine_.input->resetAll(step);
}

void EngineScenes::resetCameras()
{
    FrameTimeStep step;
    step.capture(*engine_.time, -1.0);
    engine_.input->resetCameras(step);
}

bool EngineScenes::captureSaveImage(ImageBuffer& image)
{
    // This name has no number. The per-slot images in showSaveImage use the same prefix followed
    // by the slot.
    ProcSaveScreenShot* target = saveScreenShot(*engine_.renderCore, "procsavescreenshot");
    return target && target->capture(image);
}

int32_t EngineScenes::writeEngineState(DataStream& stream)
{
    return engine_.writeState(stream);
}

int32_t EngineScenes::readEngineState(DataStream& stream)
{
    return engine_.readState(stream);
}

// The main character's controller forgets the movement it had when the game was saved.
void EngineScenes::gameLoaded()
{
    // Without a main controller there is no movement to forget, and the call does nothing.
    if (InputController* controller = engine_.input->hooks().mainController())
        controller->resetMovement();
}

void EngineScenes::finalizeGame()
{
    // The order matters: the session finalizes its scenes first, while timers, objects and scene
    // data are still there, and the scene data goes last. The quest logic clears its state before
    // its stacks are released.
    EngineCore& e = engine_;
    e.session->finalizeScenes(e.timers->global(), *e.objects, e.sound->lock());
    resetInput();
    e.questLogic->clearState();
    e.questLogic->releaseStacks();
    releaseSceneData();
}

bool EngineScenes::resetGlobals()
{
    return engine_.scriptVariables->globals.initialize();
}

bool EngineScenes::showSaveImage(const ImageBuffer& image, int32_t slot)
{
    // Slot 3, for example, looks for the texture "procsavescreenshot3". That texture must already
    // be registered, since nothing here creates it.
    const std::string name = "procsavescreenshot" + std::to_string(slot);
    ProcSaveScreenShot* target = saveScreenShot(*engine_.renderCore, name);
    if (!target)
        return Log::error("Can't get ProcSaveScreenShot handle for slot %i", slot);
    // A failed import gets its own message with the texture name, so the log tells a missing
    // target from an image that could not be used.
    if (!target->setImage(image))
        return Log::error("Can't import texture [%s] for save image in slot %i", name.c_str(), slot);
    return true;
}

} // namespace qm
