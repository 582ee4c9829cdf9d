#pragma once

#include "camera/CameraBlenderStack.h"
#include "camera/CameraControllerSet.h"
#include "camera/CameraMatrices.h"
#include "camera/CameraOwner.h"
#include "core/math/Matrix4.h"
#include "core/math/Pose.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "model/ModelHost.h"
#include "scene/CameraVisibility.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/parts/SceneCameraPart.h"

#include <cstdint>

namespace qm {

class CameraContext;
class Scene;

// The camera a scene is drawn through. Each update it takes its pose from the source the
// camera mode selects, builds its view, projection and view-projection, refreshes its
// culling volumes and visibility lists, and fires the world events of the hotspot and the
// model action point under the cursor. Main thread only.
class SceneCamera final : public SceneCameraPart,
                          public ModelCamera,
                          public VisibilityViewpoint,
                          private CameraOwner {
public:
    static constexpr float kDefaultFieldOfView = 60.0f;
    static constexpr float kBehind = 20000.0f;
    static constexpr int32_t kEffectNone = 0;
    static constexpr int32_t kEffectCrazy = 1;
    static constexpr size_t kNameSize = 128;

    // Without a context the camera answers as in a game without input or scene members.
    SceneCamera(Scene& scene, const char* name, CameraContext* context = nullptr);

    const char* cameraName() const override { return name_; }
    // Clears the action fields, takes the field of view (below 0 the configured one) and
    // sets the view box and near sphere back to their defaults.
    bool reset(float fieldOfView) override;
    void update(const FrameTimeStep& step) override;
    void endCommandBlend() override;
    Pose cameraPose() const override { return pose_; }
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    // The field of view in degrees; below 0 the configured one. Logs only on a change.
    bool setFov(double time, float degrees);
    void updateProjection(double time);
    void updateViewProjection();
    void onModeChanged(bool realign, double time);
    // "none" or "crazy" in any case; otherwise logged and false.
    bool setEffect(const char* name);
    int32_t effect() const { return effect_; }

    // Models.
    Vector3 position() const override { return pose_.translation; }
    Vector3 direction() const override { return pose_.rotation.row[2]; }
    bool isWithinDistance(const Intersection& volume) const override;
    bool inViewVolume(const Intersection& volume) const override;
    Vector3 projectToScreen(const Vector3& point) const override;
    float actionRange() const override { return viewBoxLength_; }
    float viewVolumeParameter() const override { return viewBoxHalfWidth_; }
    void setViewVolume(float length, float halfWidth) override;
    void updateViewVolume() override;
    void testActionPoint(Model& model, int32_t zone) override;
    // The vector from the camera to the action point, and (w) the squared screen distance
    // of its projection to the cursor or to the screen centre.
    bool actionPointOffset(int32_t zone, float out[4], Model& model, bool useCursor) const;
    // Origin and unit direction of the ray through a point of the virtual screen.
    void screenToRay(float x, float y, Vector3& origin, Vector3& direction) const;

    // The water reflection: the camera mirrored in the horizontal plane through the point,
    // the previous pose kept in saved and the plane set as the device's clip plane.
    void buildFrustumPlanes(const Vector3& point, const Vector3& normal, Pose& saved, double time);
    // Back from the reflection; the clip plane goes off.
    void endMirrorView(const Pose& saved, double time);

    // Places the camera (derived matrices and volumes follow).
    void setPose(const Pose& pose);
    float fieldOfView() const { return fov_; }
    float xScale() const { return xScale_; }
    float yScale() const { return yScale_; }
    CameraMatrices matrices() const;
    const Matrix4& projection() const { return projection_; }
    const Matrix4& viewProjection() const { return viewProjection_; }
    uint32_t actionCandidate() const { return actionCandidate_; }
    uint32_t actionOver() const { return actionOver_; }
    int32_t actionLayer() const { return actionLayer_; }
    // The model and zone of the action point under the cursor; null when none.
    Model* actionOverModel(int32_t& zone) const { return resolveAction(actionOver_, zone); }
    const IntersectionOBBox& viewBox() const { return viewBox_; }
    const IntersectionSphere& nearSphere() const { return nearSphere_; }
    Scene& scene() const { return scene_; }
    // Command playback and the automatic cameras of mode "3d".
    CameraBlenderStack& blender() { return blender_; }
    CameraControllerSet& controllers() { return controllers_; }

    // Visibility.
    Pose viewpointPose() const override { return pose_; }
    const Intersection& pointVolume() const override { return nearSphere_; }
    const Intersection& viewFrustum() const override { return frustum_; }
    bool visibilityMatchesScene() const override { return visibility_.matchesScene(); }
    CameraVisibility& visibility() { return visibility_; }
    void updateVisibility();

private:
    // Camera space: x right, y up, z along the view (negative in front).
    Vector3 toView(const Vector3& point) const;
    int32_t effectiveMode() const;
    bool cursorTests() const;
    void updateActionLayer();
    void updateActionPoint();
    void takePose(const FrameTimeStep& step);
    // The pose the source of the mode gives now; false when it gives none.
    bool poseFromSource(int32_t mode, const FrameTimeStep& step, Pose& pose);
    CameraContext& cameraContext() override { return *context_; }
    Pose storedModePose(double time) override;
    void derivePose();
    void rebuildViewBox(float length, float halfWidth);
    // The model and zone of an action id, when both still exist.
    Model* resolveAction(uint32_t action, int32_t& zone) const;

    Scene& scene_;
    CameraContext* context_;
    char name_[kNameSize] = {};
    float xScale_ = 1.0f;
    float yScale_ = 1.25f;
    Pose viewPose_;
    Pose pose_;
    Matrix4 viewMatrix_;
    Matrix4 worldMatrix_;
    Matrix4 projection_;
    Matrix4 viewProjection_;
    int32_t effect_ = kEffectNone;
    float fov_ = -1.0f;
    IntersectionOBBox viewBox_;
    IntersectionSphere nearSphere_;
    uint32_t actionCandidate_ = 0;
    uint32_t actionOver_ = 0;
    int32_t actionLayer_ = -1;
    float nearSphereRadius_ = 0.2f;
    float viewBoxLength_ = 1.8f;
    float viewBoxHalfWidth_ = 0.6f;
    IntersectionFrustum frustum_;
    CameraControllerSet controllers_{*this};
    CameraBlenderStack blender_{*this};
    CameraVisibility visibility_;
};

} // namespace qm
