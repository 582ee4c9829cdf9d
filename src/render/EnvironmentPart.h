#pragma once

namespace qm {

struct GpuBufferTarget;

// A part of the render environment that the scene subsystem builds (the sky dome, the rain
// maps): the render core makes its device data at scene start and after a device reset, and
// drops it on device loss and scene release.
class EnvironmentPart {
public:
    virtual ~EnvironmentPart() = default;
    // What is made already stays; false when something could not be made.
    virtual bool allocate(const GpuBufferTarget& target) = 0;
    virtual void resetDevice() = 0;
};

} // namespace qm
