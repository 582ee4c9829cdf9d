#pragma once

#include "render/DynamicBatch.h"
#include "render/EnvironmentPart.h"

#include <memory>

namespace qm {

// What the render core keeps for drawing the surroundings of the scene: the dynamic batch,
// the sky dome and the rain-map database (the last two made by the scene subsystem).
class RenderEnvironment {
public:
    DynamicBatch& batch() { return batch_; }
    void setDome(std::unique_ptr<EnvironmentPart> dome) { dome_ = std::move(dome); }
    void setRainMaps(std::unique_ptr<EnvironmentPart> rainMaps) { rainMaps_ = std::move(rainMaps); }
    EnvironmentPart* dome() const { return dome_.get(); }
    EnvironmentPart* rainMaps() const { return rainMaps_.get(); }

    // Scene start and a new device: the dome's buffers and, when those are made, the buffers of
    // every rain map a scene shows. True without parts.
    bool allocate(const GpuBufferTarget& target)
    {
        if (dome_ && !dome_->allocate(target))
            return false;
        return !rainMaps_ || rainMaps_->allocate(target);
    }
    // Device loss and scene release: the dome's buffers, the batch, then the rain maps' buffers
    // go; allocate makes the first and last again, the next addition the batch.
    void resetDevice()
    {
        if (dome_)
            dome_->resetDevice();
        batch_.releaseBuffer();
        if (rainMaps_)
            rainMaps_->resetDevice();
    }

private:
    DynamicBatch batch_;
    std::unique_ptr<EnvironmentPart> dome_;
    std::unique_ptr<EnvironmentPart> rainMaps_;
};

} // namespace qm
