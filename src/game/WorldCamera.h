#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <string>

namespace qm {

// The camera commands of the script global "world"; the engine's facade implements them.
class WorldCamera {
public:
    virtual ~WorldCamera() = default;

    virtual int32_t cameraMode() const = 0;
    virtual bool setCameraMode(int32_t mode) = 0;
    virtual std::string cameraMask() const = 0;
    virtual bool setCameraMask(const char* name) = 0;
    // The fixed camera at the current scene's camera waypoint of that name.
    virtual bool setCameraPose(const char* waypoint, float distance) = 0;
    // The first-person eye's offset and pull-back distance.
    virtual void setEyeOffset(const Vector3& offset) = 0;
    virtual void setEyePullBack(float distance) = 0;
    // The current screen camera's effect by name.
    virtual bool setCameraEffect(const char* name) = 0;
};

} // namespace qm
