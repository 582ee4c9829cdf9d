// The scene subsystem's part of the render environment: the sky dome and the rain maps.
#include "camera/SceneCamera.h"
#include "engine/EngineCore.h"
#include "engine/EngineModelHost.h"
#include "engine/EngineScenes.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "scene/Scene.h"
#include "scene/rain/RainMapDataManager.h"
#include "scene/rain/RainMapPainter.h"
#include "scene/sky/SkyDome.h"
#include "scene/sky/SkyDomePainter.h"

namespace qm {

namespace {

// The current scene's current camera; the origin without one.
Vector3 currentCameraPosition(const EngineCore& engine)
{
    const Scene* scene = engine.currentScene();
    const auto* camera = scene ? dynamic_cast<const SceneCamera*>(scene->activeCamera()) : nullptr;
    return camera ? camera->position() : Vector3{};
}

} // namespace

void EngineScenes::connectEnvironment()
{
    if (!engine_.renderCore || !engine_.renderDevice)
        return;
    auto dome = std::make_unique<SkyDome>();
    dome->build();
    skyDome_ = dome.get();
    RenderEnvironment& environment = engine_.renderCore->environment();
    environment.setDome(std::move(dome));
    environment.setRainMaps(std::make_unique<RainMapsEnvironmentPart>(*rainMaps));
    EngineCore& engine = engine_;
    KzRainMapData::setDeviceSource([&engine] { return engineMeshDevice(*engine.renderDevice, *engine.renderCore); });
    auto camera = [&engine] { return currentCameraPosition(engine); };
    skyPainter_ = std::make_unique<SkyDomePainter>(*skyDome_, camera,
                                                   [&engine](uint32_t argb) { engine.renderCore->skyColor = argb; });
    rainPainter_ = std::make_unique<RainMapPainter>(camera);
    context.skyPainter = skyPainter_.get();
    context.rainPainter = rainPainter_.get();
}

void EngineScenes::disconnectEnvironment()
{
    KzRainMapData::setDeviceSource({});
    context.skyPainter = nullptr;
    context.rainPainter = nullptr;
    skyPainter_.reset();
    rainPainter_.reset();
    if (engine_.renderCore && skyDome_) {
        engine_.renderCore->environment().setRainMaps(nullptr);
        engine_.renderCore->environment().setDome(nullptr);
    }
    skyDome_ = nullptr;
    if (rainMaps)
        rainMaps->releaseAll();
}

// At scene start: the dome's buffers and the buffers of every rain map a scene shows. Without
// a device there is nothing to make.
bool EngineScenes::allocateEnvironment()
{
    if (!skyDome_ || !engine_.renderDevice->device())
        return true;
    return engine_.renderCore->environment().allocate(engine_.renderDevice->bufferTarget());
}

} // namespace qm
