#pragma once

#include "physics/PhysicsSurfaces.h"

#include <cstdint>

namespace qm {

class MemoryStream;

// The physics SDK, its surfaces database and the physics model data.
// Seam: no SDK; the snapshot in save games is empty.
class PhysicsSystem {
public:
    PhysicsSurfaces& surfaces() { return surfaces_; }
    void saveState(MemoryStream& stream);
    // Bytes read, or negative when the snapshot cannot be applied.
    int32_t loadState(MemoryStream& stream);
    // The physics model data (their resource manager's release-all).
    void releaseModels();
    void releaseSdk();

private:
    PhysicsSurfaces surfaces_;
};

} // namespace qm
