#pragma once

#include "pathgrid/KzGridData.h"
#include "resources/manager/KzResourceManager.h"
#include "resources/manager/ResourceKinds.h"

namespace qm {

// The walk grids, owned by the engine: ".grid" records named "grid_" and the scene's
// name, loaded on first use. Grids are never compiled or imported by the program.
class PathGridDataManager final : public KzResourceManager<KzGridData, 17, 17> {
public:
    explicit PathGridDataManager(ResourceContext& context)
        : KzResourceManager(resourceKind(RK_PATH_GRID), context)
    {
    }
};

} // namespace qm
