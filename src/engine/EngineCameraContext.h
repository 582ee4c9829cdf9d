/*
 * Lets the scene cameras reach the engine through the CameraContext interface, so they need not
 * know EngineCore. The object holds a reference to the engine and an adapter for the main
 * controller, and looks the rest up on each call. Pointer results can be null and depend on the
 * current scene or engine members, so a caller should fetch them again rather than keep them.
 */
#pragma once

#include "camera/CameraContext.h"
#include "engine/MainControllerAdapter.h"

namespace qm {

class EngineCore;
class SceneWaypointsPart;

// What the scene cameras use of the engine: the camera mode, the input manager's cameras,
// the current scene's main character, cursor, screen sprite and physics, and the device.
class EngineCameraContext final : public CameraContext {
public:
    explicit EngineCameraContext(EngineCore& engine) : engine_(engine) {}

    int32_t cameraMode() const override;
    bool commandsPlaying() const override;
    float configuredFieldOfView(bool commandPlayback) const override;
    FreeCamera* freeCamera() override;
    CameraEye* cameraEye() override;
    CameraPoseSmoother* poseSmoother() override;
    const EyeController* mainController() override;
    bool mainCharacterHeadingPose(Pose& out) override;
    bool cursor(float& x, float& y) const override;
    int32_t actionUnderCursor() override;
    void fireWorldEvent(const char* name) override;
    bool screenSpritePose(Pose& out) override;
    void setCommandsPlaying(bool on) override;
    GameObject* findLinkObject(const char* name) override;
    size_t waypointCount() const override;
    const KzPose* waypointAt(size_t index) const override;
    const KzPose* findWaypoint(const char* name) const override;
    const char* cameraMask() const override;
    bool mainCharacter(CameraSubject& out) override;
    StillFrameOverlay* overlay() override;
    bool raycastClosest(const Vector3& origin, const Vector3& direction, float distance, uint32_t groups,
                        float& hit) override;
    float nearObjectDistance() const override;
    void setClipPlane(const float* plane) override;
    void logScriptErrorHeader() override;

private:
    // Shared by the three waypoint queries, so the check for a missing scene sits in one place.
    const SceneWaypointsPart* waypoints() const;

    // Not owned; the engine has to outlive this object.
    EngineCore& engine_;
    // Bound anew in each mainController() call, so it follows a change of the controller.
    MainControllerAdapter controller_;
};

} // namespace qm
