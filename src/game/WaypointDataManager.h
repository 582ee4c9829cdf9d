#pragma once

namespace qm {

// The waypoint database, owned by the engine.
// Seam: holds no data yet; initialising and releasing succeed.
class WaypointDataManager {
public:
    bool initialize();
    void release();
    bool initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

} // namespace qm
