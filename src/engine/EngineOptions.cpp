/*
 * Connects the game options to sound, input and scripts; the options, the input and the script
 * host must exist first.
 */
#include "engine/EngineOptions.h"

#include "engine/EngineCore.h"
#include "game/GameSetup.h"
#include "game/GameSetupBinding.h"
#include "input/InputManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"

namespace qm {

void attachGameSetup(EngineCore& engine)
{
    GameSetup& setup = *engine.gameSetup;
    setup.attachSound(engine.sound.get());
    setup.attachInput(&engine.input->virtualDevices());
    // The callback holds a reference to the options, so they must outlive its last call.
    engine.scriptHost->registrations().set(ScriptRegistrations::kGameSetup,
                                           [&setup](lua_State* L) { registerGameSetupClass(L, setup); });
}

} // namespace qm
