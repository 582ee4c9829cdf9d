#pragma once

#include "render/DynamicBatch.h"

namespace qm {

// What the render core keeps for drawing the surroundings of the scene: the dynamic batch
// (the sky dome and the rain maps join it with the scene subsystem).
class RenderEnvironment {
public:
    DynamicBatch& batch() { return batch_; }
    // Device loss and scene release: the device data goes and is made again on next use.
    void resetDevice() { batch_.releaseBuffer(); }

private:
    DynamicBatch batch_;
};

} // namespace qm
