// The walk grid's cells blocked by physics bodies, kept in step every few seconds of game time.
#include "scene/Scene.h"

#include "pathgrid/KzGridData.h"
#include "physics/PhysicsScene.h"
#include "scene/SceneSettings.h"

#include <algorithm>

namespace qm {

void Scene::updateGridObstacles(double gameTime)
{
    // A negative time means no update has run yet. The first call only starts the clock, so the
    // first marking comes one full period later.
    if (lastGridUpdate_ < 0.0) {
        lastGridUpdate_ = gameTime;
        return;
    }
    if (gameTime - lastGridUpdate_ < double(sceneSettings().gridUpdatePeriod))
        return;
    // Stored before the grid is asked for, so a scene without a grid asks once per period and not
    // on every call.
    lastGridUpdate_ = gameTime;
    KzGridData* grid = context_ && context_->gridData ? context_->gridData(*this) : nullptr;
    if (!grid)
        return;
    std::vector<uint32_t> covered;
    if (PhysicsScene* physics = physicsScene())
        physics->markPathGrid(covered, *grid, sceneSettings().gridObstaclesHeight, nullptr);
    if (covered.empty() && blockedCells_.empty())
        return;
    // With cells 3 and 4 blocked before and 4 and 5 covered now, only 3 is freed; 4 is never
    // opened in between. Without physics covered is empty and all earlier cells are freed.
    std::vector<uint32_t> freed;
    for (uint32_t cell : blockedCells_)
        if (std::find(covered.begin(), covered.end(), cell) == covered.end())
            freed.push_back(cell);
    grid->setBlocked(false, freed);
    blockedCells_ = std::move(covered);
    if (!blockedCells_.empty())
        grid->setBlocked(true, blockedCells_);
}

} // namespace qm
