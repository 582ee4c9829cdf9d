#pragma once

#include "core/math/Pose.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/CameraVisibility.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/parts/SceneCameraPart.h"

#include <string>

namespace qm {

class Scene;

// A scene camera. Seam until the cameras are built: a named pose with a field of view
// that stays where it is put.
class SceneCamera final : public SceneCameraPart, public VisibilityViewpoint {
public:
    static constexpr float kDefaultFieldOfView = 1.0f;

    SceneCamera(Scene& scene, const char* name);

    const char* cameraName() const override { return name_.c_str(); }
    bool reset(float fieldOfView) override;
    void update(const FrameTimeStep& step) override;
    void endCommandBlend() override;
    Pose cameraPose() const override { return pose_; }
    // The name (u16 length and bytes), the pose, the field of view and the visibility record.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    void setPose(const Pose& pose);
    float fieldOfView() const { return fieldOfView_; }
    Scene& scene() const { return scene_; }

    // Visibility: the eye volume and view frustum follow the pose; each update walks the
    // scene's portals and flags what the registered objects show.
    Pose viewpointPose() const override { return pose_; }
    const Intersection& pointVolume() const override { return eyeVolume_; }
    const Intersection& viewFrustum() const override { return frustum_; }
    bool visibilityMatchesScene() const override { return visibility_.matchesScene(); }
    CameraVisibility& visibility() { return visibility_; }
    void updateVisibility();

private:
    Scene& scene_;
    std::string name_;
    Pose pose_;
    float fieldOfView_ = kDefaultFieldOfView;
    IntersectionSphere eyeVolume_;
    IntersectionFrustum frustum_;
    CameraVisibility visibility_;

    void refreshVolumes();
};

} // namespace qm
