#pragma once

namespace qm {

// The path-grid database, owned by the engine, which does nothing else with it.
// Seam: empty until path finding is built.
class PathGridDataManager {
public:
    PathGridDataManager() = default;
};

} // namespace qm
