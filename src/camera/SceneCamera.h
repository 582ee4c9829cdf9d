#pragma once

#include "core/math/Pose.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/CameraVisibility.h"
#include "scene/VisibilityViewpoint.h"
#include "model/ModelHost.h"
#include "scene/parts/SceneCameraPart.h"

#include <cstdint>
#include <string>

namespace qm {

class Scene;

// A scene camera. Seam until the cameras are built: a named pose with a field of view
// that stays where it is put. It looks along minus its pose's Z row, sees as far as its view
// range, and keeps the action zone models offer it that lies nearest the screen centre.
class SceneCamera final : public SceneCameraPart, public ModelCamera, public VisibilityViewpoint {
public:
    // Horizontal field of view in degrees (the configured default).
    static constexpr float kDefaultFieldOfView = 60.0f;
    static constexpr float kDefaultViewRange = 3000.0f;
    static constexpr float kDefaultActionRange = 2.0f;
    static constexpr float kBehind = 20000.0f;

    SceneCamera(Scene& scene, const char* name);

    const char* cameraName() const override { return name_.c_str(); }
    bool reset(float fieldOfView) override;
    void update(const FrameTimeStep& step) override;
    void endCommandBlend() override;
    Pose cameraPose() const override { return pose_; }
    // The name (u16 length and bytes), the pose, the field of view and the visibility record.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    Vector3 position() const override { return pose_.translation; }
    Vector3 direction() const override { return pose_.rotation.row[2]; }
    bool isWithinDistance(const Intersection& volume) const override;
    bool inViewVolume(const Intersection& volume) const override;
    Vector3 projectToScreen(const Vector3& point) const override;
    float actionRange() const override { return actionRange_; }
    float viewVolumeParameter() const override { return viewParameter_; }
    void setViewVolume(float range, float parameter) override;
    void updateViewVolume() override;
    void testActionPoint(Model& model, int32_t zone) override;
    // Origin and unit direction of the ray through a point of the virtual screen.
    void screenToRay(float x, float y, Vector3& origin, Vector3& direction) const;

    // The offered zone nearest the screen centre since the last clear; handle 0 for none.
    uint32_t actionModel() const { return actionModel_; }
    int32_t actionZone() const { return actionZone_; }
    void clearActionCandidate();

    void setPose(const Pose& pose);
    float fieldOfView() const { return fieldOfView_; }
    void setNearObjectDistance(float distance) { nearObjectDistance_ = distance; }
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
    // Camera space: x right, y up, depth in front.
    Vector3 toCamera(const Vector3& point) const;
    // Projection scales of the horizontal field of view: 1 / tan(fov / 2), and 1.25 times that.
    float xScale() const;
    float yScale() const { return xScale() * 1.25f; }

    Scene& scene_;
    std::string name_;
    Pose pose_;
    float fieldOfView_ = kDefaultFieldOfView;
    IntersectionSphere eyeVolume_;
    IntersectionFrustum frustum_;
    CameraVisibility visibility_;

    void refreshVolumes();
    float viewRange_ = kDefaultViewRange;
    float storedRange_ = kDefaultViewRange;
    float viewParameter_ = 0.0f;
    float nearObjectDistance_ = kDefaultViewRange;
    float actionRange_ = kDefaultActionRange;
    uint32_t actionModel_ = 0;
    int32_t actionZone_ = -1;
    float actionDistance_ = 0.0f;
};

} // namespace qm
