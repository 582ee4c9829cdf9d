// Grid objects of scenes over the scene's walk grid.
#include "engine/EngineCore.h"
#include "engine/EngineSceneGrid.h"
#include "engine/EngineScenes.h"
#include "pathfind/Grid.h"
#include "pathgrid/PathGridDataManager.h"
#include "scene/Scene.h"

#include <string>

namespace qm {

GameObject* EngineScenes::createGrid(Scene& scene, const char* name)
{
    if (!engine_.pathGrids)
        return nullptr;
    // The grid data is keyed by scene name: scene "town" uses "grid_town". sceneGridData builds
    // the same key, so both must change together.
    return Grid::createInScene(false, engine_.pathGrids->findOrCreate(std::string("grid_") + scene.name()), &scene,
                               name);
}

GameObject* EngineScenes::createGridForLoading(Scene& scene, const char* resourceName)
{
    if (!engine_.pathGrids)
        return nullptr;
    // When loading, the resource name is used as given, without the prefix, and a null one becomes
    // the empty key.
    return Grid::createInScene(true, engine_.pathGrids->findOrCreate(resourceName ? resourceName : ""), &scene,
                               nullptr);
}

KzGridData* sceneGridData(EngineCore& engine, const Scene& scene)
{
    if (!engine.pathGrids)
        return nullptr;
    ResourceEntry<KzGridData>& entry = engine.pathGrids->findOrCreate(std::string("grid_") + scene.name()).entry();
    // Loads the header on first use; an entry marked UNAVAILABLE is not tried again.
    if (!entry.data() && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    // Data is handed out only once the header is loaded, so callers must expect null.
    return entry.has(ResourceEntryBase::HEADER_LOADED) ? entry.data() : nullptr;
}

} // namespace qm
