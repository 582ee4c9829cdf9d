#include "engine/ThisMainLoop.h"

#include "audio/SoundSystem.h"
#include "core/config/IniFile.h"
#include "engine/EngineCore.h"
#include "engine/SimulationRate.h"
#include "engine/StartupTimes.h"
#include "core/paths/AppPaths.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "game/QuestLogic.h"
#include "game/SaveGame.h"
#include "input/InputManager.h"
#include "platform/os/StartupHeap.h"
#include "physics/PhysicsScene.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "engine/EngineMovies.h"
#include "scene/Scene.h"
#include "script/EngineWalkScope.h"
#include "script/ScriptReleaseQueue.h"
#include "script/TimerCoreAPI.h"

namespace qm {

void ThisMainLoop::frame()
{
    EngineCore& e = engine_;
    // Objects released during last frame's script calls go now that none runs.
    ScriptReleaseQueue::drain();
    updateConfiguration();
    e.time->update();
    FrameTimeStep step;
    step.capture(*e.time, -1.0);
    // Everything below walks engine objects and may call script: what is released meanwhile
    // waits for the next frame's drain (the script host refuses a load a handler asks for).
    {
        const EngineWalkScope walk;
        e.input->update(step);
        // Timer handlers run while the timer lists are walked.
        e.timers->global().update(step.game.step, step.real.step);
        if (Scene* scene = e.currentScene())
            scene->updateTimers(step);
        // The session's current scene is the sound system's; it is told only of a change.
        if (SoundScene* scene = e.currentScene(); scene != e.sound->scene())
            e.sound->setScene(scene);
        e.sound->update(step);
        e.renderCore->overlay().tick(step);
        FrameTimeStep subStep = step;
        fixedSubSteps(subStep);
        if (Scene* scene = e.currentScene())
            scene->frameUpdate(step, 0);
        e.renderCore->updateFrame(step);
        e.collectGameResources(step);
        updateMovies(e);
        if (e.renderDevice->hasDevice()) {
            e.renderCore->setPostProcessingState(e.renderDevice->postProcessing() ? 1 : 0);
            e.renderCore->renderFrame();
        }
        e.renderDevice->endSceneAndPresent();
        e.questLogic->runStack();
    }
    if (!e.startupTimes->done()) {
        e.startupTimes->firstFrameDone();
        os::StartupHeap::finish();
    }
}

// setup.ini is written when asked for, then read back when asked for.
void ThisMainLoop::updateConfiguration()
{
    IniFile& config = *engine_.config;
    const char* setupIni = engine_.paths->get(AppPaths::kSetupIni);
    if (config.savePending) {
        config.savePending = false;
        config.write(setupIni);
    }
    if (config.reloadPending) {
        config.reloadPending = false;
        config.read(setupIni, false);
    }
}

void ThisMainLoop::fixedSubSteps(FrameTimeStep& step)
{
    step.splitSubSteps(simulationStepLimit(minSimulationFps()), 1.0);
    do {
        // The scene is looked up again for each call: an update may change it.
        if (Scene* scene = engine_.currentScene())
            scene->subStepUpdate(step, 0);
        if (Scene* scene = engine_.currentScene())
            scene->subStepLateUpdate(step, 0);
        engine_.stepScenePhysics(step);
        Scene* scene = engine_.currentScene();
        if (PhysicsScene* physicsScene = scene ? scene->physicsScene() : nullptr)
            physicsScene->fetchResults();
    } while (step.nextSubStep());
}

void ThisMainLoop::releaseDevice()
{
    RenderDevice& device = *engine_.renderDevice;
    if (!device.hasDevice())
        return;
    engine_.renderCore->deallocate();
    device.releaseDevice();
}

} // namespace qm
