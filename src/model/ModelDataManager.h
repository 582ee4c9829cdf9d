#pragma once

namespace qm {

// The model resources, held by the render core.
// Seam: holds no models; allocating the referenced ones succeeds.
class ModelDataManager {
public:
    bool allocateReferenced() { return true; }
};

} // namespace qm
