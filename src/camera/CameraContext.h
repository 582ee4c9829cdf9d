#pragma once

#include "core/math/Pose.h"

#include <cstddef>
#include <cstdint>

namespace qm {

class CameraEye;
class CameraPoseSmoother;
class EyeController;
class FreeCamera;
class GameObject;
class KzPose;
class StillFrameOverlay;

// The main character as the automatic cameras follow it.
struct CameraSubject {
    Pose world{};   // its world pose; X is the facing
    Pose heading{}; // its heading pose
    float eyeHeight = 0.0f;
};

// What a scene camera needs of the game around it: the camera mode, the input manager's
// three cameras, the main character, the cursor and its hotspots, world events, physics
// rays and the device's clip plane. The engine implements it; the defaults answer as a
// game without input, scene members or renderer. Main thread only.
class CameraContext {
public:
    virtual ~CameraContext() = default;

    virtual int32_t cameraMode() const { return 0; }
    // A camera command list plays: every mode lookup uses mode 11.
    virtual bool commandsPlaying() const { return false; }
    // The configured horizontal field of view for the default ("fov" or "camera_fov").
    virtual float configuredFieldOfView(bool commandPlayback) const;

    virtual FreeCamera* freeCamera() { return nullptr; }
    virtual CameraEye* cameraEye() { return nullptr; }
    virtual CameraPoseSmoother* poseSmoother() { return nullptr; }
    // The main character's controller; null without one.
    virtual const EyeController* mainController() { return nullptr; }
    // The main character's heading pose, false without a main character model.
    virtual bool mainCharacterHeadingPose(Pose&) { return false; }

    // The virtual cursor (1024 x 768 screen); false without one.
    virtual bool cursor(float&, float&) const { return false; }
    // The screen action under the cursor, -1 for none.
    virtual int32_t actionUnderCursor() { return -1; }
    // World events ("onActionLayerOver" and the like) as direct script calls.
    virtual void fireWorldEvent(const char*) {}
    // The world pose of the sprite named like the current screen; false when missing.
    virtual bool screenSpritePose(Pose&) { return false; }
    // Sets or clears the flag of a playing command list and re-applies the camera mode.
    virtual void setCommandsPlaying(bool) {}

    // What camera commands and automatic cameras look up in the current scene.
    // The object a camera link names: a dialog alias while the main dialog plays.
    virtual GameObject* findLinkObject(const char*) { return nullptr; }
    // The waypoints in the set's order (ascending names), and one of any kind by name.
    virtual size_t waypointCount() const { return 0; }
    virtual const KzPose* waypointAt(size_t) const { return nullptr; }
    virtual const KzPose* findWaypoint(const char*) const { return nullptr; }
    // The automatic-camera name ("camera mask").
    virtual const char* cameraMask() const { return ""; }
    // False without a main character model.
    virtual bool mainCharacter(CameraSubject&) { return false; }
    // The overlay that shows the screenshot cross-fades; null without one.
    virtual StillFrameOverlay* overlay() { return nullptr; }

    // The closest hit of the current scene's physics along the ray (groups of the mask);
    // false without a physics scene. hit is the maximum when nothing is hit.
    virtual bool raycastClosest(const Vector3&, const Vector3&, float, uint32_t, float&) { return false; }
    // The distance within which volumes count as near (the scene's fog end).
    virtual float nearObjectDistance() const { return 3000.0f; }

    // The user clip plane of the device in clip space; null switches it off.
    virtual void setClipPlane(const float*) {}
    // The header of a script error: the script position that made the call.
    virtual void logScriptErrorHeader() {}

    // The neutral context: no input, no scene members, no renderer.
    static CameraContext& neutral();
};

} // namespace qm
