#pragma once

#include "core/math/Pose.h"
#include "scene/parts/SceneCameraPart.h"

#include <string>

namespace qm {

class Scene;

// A scene camera. Seam until the cameras are built: a named pose with a field of view
// that stays where it is put.
class SceneCamera final : public SceneCameraPart {
public:
    // Horizontal field of view in degrees (the configured default).
    static constexpr float kDefaultFieldOfView = 60.0f;

    SceneCamera(Scene& scene, const char* name);

    const char* cameraName() const override { return name_.c_str(); }
    bool reset(float fieldOfView) override;
    void update(const FrameTimeStep&) override {}
    void endCommandBlend() override {}
    Pose cameraPose() const override { return pose_; }
    // The name (u16 length and bytes), the pose and the field of view.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    void setPose(const Pose& pose) { pose_ = pose; }
    float fieldOfView() const { return fieldOfView_; }
    Scene& scene() const { return scene_; }

private:
    Scene& scene_;
    std::string name_;
    Pose pose_;
    float fieldOfView_ = kDefaultFieldOfView;
};

} // namespace qm
