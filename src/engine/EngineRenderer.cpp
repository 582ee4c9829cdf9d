// What the renderer needs of the engine object: quit, device re-creation, the frame's view.
#include "engine/EngineCore.h"

#include "engine/ThisMainLoop.h"
#include "engine/EngineRenderTargets.h"
#include "engine/EngineView.h"
#include "core/time/TimeManager.h"
#include "game/GameSetup.h"
#include "game/SaveGame.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/shader/ShaderSet.h"
#include "render/texture/TextureRegistry.h"
#include "script/ScriptHost.h"
#include "scene/Scene.h"

#include <cstdlib>

namespace qm {

void EngineCore::connectRenderer()
{
    // State 5 of the device asks the program to quit; the loop honours it.
    renderDevice->setQuitRequest([this] { mainLoop->postQuit(); });
    // The scripts hear of the reload around it (the session's reload events).
    renderDevice->setRecreateHandlers(
        [this] {
            session->fireStartReload();
            renderCore->deallocate();
        },
        [this] {
            const bool restored = renderCore->restoreAfterRecreate();
            // A reload that was cut off by the loss left scripts off.
            if (scriptHost)
                scriptHost->setScriptsDisabled(false);
            session->fireFinishReload();
            return restored;
        });
    renderCore->setViewSource([this] { return engineFrameView(*this); });
    // The scene's values that the passes read are the ones the sky writes.
    renderCore->materials().sceneRenderSettings = sceneRenderSettings;
    // Shader time follows the real clock's 300-second cycle; the view is the current camera's.
    if (ShaderSet* shaders = renderCore->shaders())
        shaders->setFrameInputs([this] { return engineShaderInputs(*this); });
    attachRenderTargetHooks(*this);
    // QM_FRAME_SHOTS (tests): presented frames as images.
    renderDevice->setFrameShots(FrameShots::fromSetting(std::getenv("QM_FRAME_SHOTS")));
    gameSetup->attachRenderDevice(renderDevice.get());
}

} // namespace qm
