// The scene's rain: created on demand, shown, hidden (destroyed) and drawn in the scene pass.
#include "scene/Scene.h"

#include "core/log/Log.h"
#include "scene/rain/RainMap.h"
#include "scene/rain/RainMapDataManager.h"
#include "scene/rain/RainPainter.h"

namespace qm {

bool Scene::createRainMap()
{
    if (rain_)
        return Log::error("Can't create rain map: already exist for scene [%s]", name());
    if (!context_ || !context_->rainMaps)
        return Log::error("Required rain map for scene [%s]", name());
    rain_ = std::make_unique<RainMap>(context_->rainMaps->findOrCreate(name()));
    return true;
}

bool Scene::showRain(bool show)
{
    if (!rain_)
        createRainMap();
    if (!rain_)
        return Log::error("Can't show rain: Create rain for scene first");
    if (show) {
        rain_->flags |= RainMap::kShown;
        return true;
    }
    rain_->flags &= ~RainMap::kShown;
    if (rain_->flags & RainMap::kRegistered)
        rain_->release();
    rain_.reset();
    return true;
}

bool Scene::generateRainMap()
{
    if (!rain_ && !createRainMap())
        return false;
    ResourceEntry<KzRainMapData>& entry = rain_->record().entry();
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) || !entry.data())
        return Log::error("Can't generate rain map [%s]: Create rain map setup file first", name());
    // The height tracer needs the scene drawn from above; the result could not be written by
    // the game anyway, and an existing data file is left as it is.
    return Log::error("Can't render rain for scene [%s]", name());
}

int32_t Scene::renderRainPass(int32_t level, int32_t pass)
{
    RainPainter* painter = context_ ? context_->rainPainter : nullptr;
    if (!rain_ || !painter)
        return 0;
    return rain_->renderPass(level, pass, *painter);
}

} // namespace qm
