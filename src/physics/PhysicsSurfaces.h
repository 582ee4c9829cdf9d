#pragma once

namespace qm {

// The physics surfaces database.
// Seam: holds no data yet; initialising and releasing succeed.
class PhysicsSurfaces {
public:
    bool initialize();
    void release();
    bool initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

} // namespace qm
