// What the renderer needs of the engine object: quit, device re-creation, the frame's view.
#include "engine/EngineCore.h"

#include "engine/ThisMainLoop.h"
#include "game/GameSetup.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/texture/TextureRegistry.h"
#include "scene/Scene.h"

namespace qm {

namespace {

constexpr uint32_t kForcedCameraFlag = 0x10;

} // namespace

void EngineCore::connectRenderer()
{
    // State 5 of the device asks the program to quit; the loop honours it.
    renderDevice->setQuitRequest([this] { mainLoop->postQuit(); });
    renderDevice->setRecreateHandlers([this] { renderCore->deallocate(); },
                                      [this] {
                                          renderCore->allocateRenderObjects();
                                          const bool allocated = renderCore->allocateAll(1);
                                          // Textures lost with the old device come back too.
                                          return renderCore->textures().allocateAll() && allocated;
                                      });
    renderCore->setViewSource([this] {
        FrameView view;
        view.scene = currentScene();
        view.cameraMode = cameraMode;
        view.forcedCamera = (engineFlags & kForcedCameraFlag) != 0;
        return view;
    });
    for (GameSetup& setup : *gameSetup)
        setup.attachRenderDevice(renderDevice.get());
}

} // namespace qm
