/*
 * Fills one set of services from the engine and moves it into the sound system, with callbacks for
 * whatever can change later, such as the scene name, the listener and the time.
 */
#include "engine/EngineSound.h"

#include "audio/PackageSoundFiles.h"
#include "audio/SoundSystem.h"
#include "core/time/FrameTimeStep.h"
#include "engine/DebugSwitches.h"
#include "engine/EngineCore.h"
#include "engine/EngineView.h"
#include "engine/ThisMainWindow.h"
#include "game/SaveGame.h"
#include "script/ScriptVariableDatabases.h"
#include "core/time/TimeManager.h"

namespace qm {

void attachSoundServices(EngineCore& e)
{
    SoundServices services;
    services.window = e.mainWindow.get();
    services.config = e.config.get();
    // The resource database is dereferenced here, so it must exist before this call.
    services.files = std::make_shared<PackageSoundFiles>(*e.resourceDatabase);
    services.globals = [&e] { return e.scriptVariables->globals.tree(); };
    services.scriptHost = e.scriptHost.get();
    services.sceneName = [&e] { return e.session->sceneName(); };
    services.listener = [&e] { return engineListenerView(e); };
    // The streaming cycle only reads the world time, for the idle time-out.
    services.clock = [&e] {
        FrameTimeStep step;
        step.capture(*e.time);
        return step;
    };
    // True only when the time manager runs with a fixed step above zero; the value is taken once,
    // at attach time.
    services.frameClock = e.time->fixedStep() > 0.0;
    e.sound->attach(std::move(services));
    e.sound->setSoundLog((e.debugFlags & DEBUG_SOUND_LOG) != 0);
}

} // namespace qm
