#pragma once

namespace qm {

// A part of the render environment that the scene subsystem builds (the sky dome, the rain
// maps): the render core only drops its device data on device loss and scene release.
class EnvironmentPart {
public:
    virtual ~EnvironmentPart() = default;
    virtual void resetDevice() = 0;
};

} // namespace qm
