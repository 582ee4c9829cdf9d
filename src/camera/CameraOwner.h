#pragma once

#include "core/math/Pose.h"

namespace qm {

class CameraContext;

// What command playback and the automatic cameras ask of the scene camera that owns them.
class CameraOwner {
public:
    virtual ~CameraOwner() = default;
    virtual CameraContext& cameraContext() = 0;
    virtual Pose cameraPose() const = 0;
    // The pose the stored camera mode's source gives now (Player not substituted).
    virtual Pose storedModePose(double time) = 0;
};

} // namespace qm
