#pragma once

#include "core/math/Pose.h"

#include <cstdint>

namespace qm {

class DataStream;
struct FrameTimeStep;

// What a scene uses of one of its cameras; the cameras are built above the scene.
class SceneCameraPart {
public:
    virtual ~SceneCameraPart() = default;

    virtual const char* cameraName() const = 0;
    // A field of view below 0 keeps the configured one.
    virtual bool reset(float fieldOfView) = 0;
    virtual void update(const FrameTimeStep& step) = 0;
    virtual void endCommandBlend() = 0;
    virtual Pose cameraPose() const = 0;
    // The camera record, beginning with its name: bytes or a negative result.
    virtual int32_t write(DataStream& stream) const = 0;
    virtual int32_t read(DataStream& stream) = 0;
    // After a load: whether the camera's visibility records fit the scene's areas and portals.
    virtual bool visibilityMatchesScene() const { return true; }
};

} // namespace qm
