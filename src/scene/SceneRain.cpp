// The scene's rain: created on demand, shown, hidden (destroyed), generated and drawn in the
// scene pass.
#include "scene/Scene.h"

#include "core/file/FilePath.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "model/Model.h"
#include "scene/rain/RainMap.h"
#include "scene/rain/RainMapDataManager.h"
#include "scene/rain/RainPainter.h"

#include <algorithm>
#include <filesystem>

namespace qm {

// A scene has at most one rain map, looked up or created under the scene's name. A second call
// fails instead of replacing it, so callers test rain_ first.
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
    // Hiding destroys the rain map, so the next show creates a new one. A registered map is
    // released before it is destroyed.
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
    // The header is loaded on demand; an entry already marked unavailable is not tried again and
    // ends in the error below.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) || !entry.data())
        return Log::error("Can't generate rain map [%s]: Create rain map setup file first", name());
    // Traced into a data object of its own: a rain map on show keeps its cells.
    KzRainMapData traced(entry.data()->name);
    // Only the name and setup are carried over; the rest comes from generate().
    traced.setup = entry.data()->setup;
    Vector3 min, max;
    modelBounds(min, max);
    return traced.generate(min, max, rainGenerationPaths());
}

void Scene::modelBounds(Vector3& min, Vector3& max) const
{
    // The box starts inside out so that the first model sets both corners: one spanning x from -5
    // to 5 gives min.x -5 and max.x 5. With no models it stays inverted, and the starting values
    // suit coordinates within 10000 of the origin.
    min = {10000.0f, 10000.0f, 10000.0f};
    max = {-10000.0f, -10000.0f, -10000.0f};
    for (size_t i = 0; i < models_.size(); ++i) {
        GameObject* object = models_.at(i);
        if (!object || object->kind() != GO_MODEL)
            continue;
        // Seeded with the box so far, so corners that getBounds leaves untouched change nothing in
        // the merge.
        Vector3 low = min, high = max;
        static_cast<Model*>(object)->getBounds(low, high);
        min = {std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z)};
        max = {std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z)};
    }
}

RainGenerationPaths Scene::rainGenerationPaths() const
{
    RainGenerationPaths paths;
    const AppPaths* table = context_ ? context_->paths : nullptr;
    if (!table || !context_->rainMaps)
        return paths;
    // Images go to a RainMap folder beside the log file; a path of a single part has no folder to
    // use, and imageFolder keeps its default.
    FilePath images(table->get(AppPaths::kLogFile));
    if (images.count() > 1) {
        images.removeLast();
        images.append("RainMap");
        paths.imageFolder = images.toString();
    }
    const std::filesystem::path folder(table->get(AppPaths::kSourceFolderBase + context_->rainMaps->sourceFolder()));
    // A scene named town gets town.raindata in the source folder chosen by the rain map manager.
    paths.dataFile = (folder / (std::string(name()) + ".raindata")).string();
    return paths;
}

int32_t Scene::renderRainPass(int32_t level, int32_t pass)
{
    RainPainter* painter = context_ ? context_->rainPainter : nullptr;
    // Without rain or a painter nothing is drawn and the result is 0.
    if (!rain_ || !painter)
        return 0;
    return rain_->renderPass(level, pass, *painter);
}

} // namespace qm
