/*
 * Gives sprites what they need of the engine: the render list, whether they are shown, the time
 * and a way to draw a textured quad. Drawing collects the shared quad buffer, the 2D matrices and
 * a few callbacks into a target, which drawSpriteQuad then uses. The engine's parts are checked on
 * each call, so a missing render core or device gives null or false.
 */
#include "engine/EngineSpriteHost.h"

#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "engine/EngineCore.h"
#include "engine/EngineModelHost.h"
#include "model/SpriteQuad.h"
#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/RenderCore.h"
#include "render/proc/ScreenQuad.h"
#include "render/shader/ShaderSet.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"
#include "scene/Scene.h"

namespace qm {

namespace {

constexpr int32_t kCameraCommandsPlay = 0x10;

} // namespace

RenderList* EngineSpriteHost::renderList()
{
    return engine_.renderCore ? &engine_.renderCore->renderList() : nullptr;
}

bool EngineSpriteHost::spritesShown() const
{
    // Sprites need a current scene with an active camera, no camera commands playing and the 2D
    // camera mode; failing one of these hides them.
    Scene* scene = engine_.currentScene();
    if (!scene || !scene->activeCamera() || (engine_.engineFlags & kCameraCommandsPlay))
        return false;
    return engine_.cameraMode == Scene::kCameraMode2d;
}

void EngineSpriteHost::captureTime(FrameTimeStep& out, double override) const
{
    // Without a time manager the output keeps what the caller put in it.
    if (engine_.time)
        out.capture(*engine_.time, override);
}

bool EngineSpriteHost::drawQuad(int32_t mode, float x, float y, float width, float height,
                                const TextureHandle& texture)
{
    if (!engine_.renderCore || !engine_.renderDevice)
        return false;
    RenderCore& core = *engine_.renderCore;
    const GpuVertexBuffer* quad = quad_.get(engineMeshDevice(*engine_.renderDevice, core).target);
    if (!quad)
        return false;
    SpriteQuadTarget target;
    target.cache = &core.stateCache();
    target.quad = quad;
    target.view2d = ScreenQuad::screenView();
    target.projection2d = ScreenQuad::screenProjection();
    // The callbacks refer to the render core by reference, which holds because the target is a
    // local used only during this call.
    target.unbindShaders = [&core] {
        if (ShaderSet* shaders = core.shaders())
            shaders->unbindShaders();
    };
    target.bindTexture = [&core](const TextureHandle& handle) {
        DXTextureHandler* handler = handle.currentHandler();
        // A handle without a handler binds null to stage 0, so the quad is not drawn with the
        // texture left there by an earlier draw.
        if (gfx::Device* device = core.stateCache().device())
            device->setTexture(0, handler ? handler->texture() : nullptr);
    };
    if (ShaderSet* shaders = core.shaders())
        target.drawState = &shaders->drawState();
    target.commit = [&core] { core.commitDrawState(); };
    return drawSpriteQuad(target, mode, x, y, width, height, texture);
}

} // namespace qm
