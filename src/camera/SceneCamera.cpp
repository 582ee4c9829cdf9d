/*
 * Runs the scene's camera: each update() settles what the cursor is over, takes a pose from the
 * source of the effective mode, and derives matrices, test volumes and visibility from it. The
 * sources are the eye, the waypoint smoother, the free camera, a screen sprite, the automatic
 * controllers and command playback. pose_ is the shared state the rest follows, so whatever
 * changes it must call derivePose() before the view-projection is rebuilt. setPose() does this for
 * a pose given from outside, without the visibility walk.
 */
#include "camera/SceneCamera.h"

#include "camera/CameraContext.h"
#include "camera/CameraEye.h"
#include "camera/CameraPoseSmoother.h"
#include "camera/CameraSettings.h"
#include "camera/FreeCamera.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "core/util/CameraModeTable.h"
#include "scene/Scene.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace qm {

namespace {

constexpr const char* kEffectNames[] = {"none", "crazy"};
// The same ratio as in cameraMatrices(); the two must agree for both to give the same picture.
constexpr float kVerticalScale = 1.25f;
// Stands in where no frame time is at hand. Only the "crazy" projection uses the time's value.
constexpr double kNoTime = -1.0;

// The initial pose: 20 units down the negative X axis, looking along +X.
Pose initialPose()
{
    Pose pose;
    pose.rotation = Matrix3{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
    pose.translation = {-20.0f, 0.0f, 0.0f};
    return pose;
}

} // namespace

SceneCamera::SceneCamera(Scene& scene, const char* name, CameraContext* context)
    : scene_(scene), context_(context ? context : &CameraContext::neutral()),
      visibility_(*this, scene.visibility())
{
    // Longer names are cut. The last byte is never written, so name_ must start out zeroed to be
    // terminated.
    if (name)
        std::strncpy(name_, name, kNameSize - 1);
    reset(-1.0f);
    // reset() built the view box around the earlier pose_, so the matrices and volumes are made
    // again for this one.
    pose_ = initialPose();
    derivePose();
    updateProjection(kNoTime);
    rebuildViewBox(viewBoxLength_, viewBoxHalfWidth_);
    nearSphere_.setMatrixAndSize(pose_, nearSphereRadius_);
}

bool SceneCamera::reset(float fieldOfView)
{
    // -1 means no layer and 0 no action point. Both are cleared here without firing the "out"
    // events.
    actionLayer_ = -1;
    actionOver_ = 0;
    actionCandidate_ = 0;
    setFov(kNoTime, fieldOfView);
    viewBoxHalfWidth_ = 0.6f;
    viewBoxLength_ = 1.8f;
    rebuildViewBox(viewBoxLength_, viewBoxHalfWidth_);
    nearSphereRadius_ = 0.2f;
    visibility_.resize();
    return true;
}

int32_t SceneCamera::effectiveMode() const
{
    return effectiveCameraMode(context_->cameraMode(), context_->commandsPlaying());
}

bool SceneCamera::cursorTests() const
{
    // A mode without a table row has no cursor tests.
    const CameraModeRow* row = cameraModeRow(effectiveMode());
    return row && row->cursorTests;
}

bool SceneCamera::setFov(double time, float degrees)
{
    // A negative angle asks for the configured one, which can differ while playback supplies the
    // pose.
    if (degrees < 0.0f) {
        const CameraModeRow* row = cameraModeRow(effectiveMode());
        degrees = context_->configuredFieldOfView(row && row->poseSource == POSE_PLAYBACK);
    }
    if (degrees == fov_)
        return true;
    fov_ = degrees;
    // A width of 90 degrees gives scales of 1 and 1.25, hence a height of 2 atan(0.8), about 77.3
    // degrees.
    xScale_ = 1.0f / std::tan(fov_ * std::numbers::pi_v<float> / 360.0f);
    yScale_ = xScale_ * kVerticalScale;
    const float vertical = 2.0f * std::atan(1.0f / yScale_) * 180.0f / std::numbers::pi_v<float>;
    Log::systemInfo("Setup scene camera to FOVw=%.2f, FOVh=%.2f", fov_, vertical);
    const ClipSettings& clip = clipSettings();
    // Must come before updateProjection(), which copies the projection from frustum_ unless the
    // effect is on.
    frustum_.setPerspective(fov_, vertical, clip.nearClip, clip.farClip);
    updateProjection(time);
    return true;
}

void SceneCamera::updateProjection(double time)
{
    if (effect_ == kEffectCrazy) {
        const ClipSettings& clip = clipSettings();
        const double t = time;
        Matrix4 m;
        // The sine factor swings between 0.90 and 1.00, so the picture breathes, while the
        // off-diagonal terms shear it by up to 0.1. The depth terms are those of the plain
        // perspective, and frustum_ isn't told of the wobble.
        m.m[0][0] = float(2.0 / (xScale_ * (0.95 + 0.05 * std::sin(1.5 * t + 0.6))));
        m.m[0][1] = float(0.1 * std::cos(1.0 * t + 3.0));
        m.m[1][0] = float(0.1 * std::cos(0.5 * t + 0.5));
        m.m[1][1] = float(2.0 / (yScale_ * (0.95 + 0.05 * std::sin(1.0 * t + 0.2))));
        m.m[2][2] = clip.farClip / (clip.nearClip - clip.farClip);
        m.m[2][3] = -1.0f;
        m.m[3][2] = clip.nearClip * clip.farClip / (clip.nearClip - clip.farClip);
        projection_ = m;
    } else {
        projection_ = frustum_.projection();
    }
    updateViewProjection();
}

void SceneCamera::updateViewProjection()
{
    // Uses viewMatrix_ as it stands, so derivePose() has to have run for the current pose.
    viewProjection_ = multiplyMatrices(viewMatrix_, projection_);
    frustum_.setView(viewPose_, pose_);
}

void SceneCamera::derivePose()
{
    invertRigidPose(pose_, viewPose_);
    viewMatrix_ = matrixOfPose(viewPose_);
    worldMatrix_ = matrixOfPose(pose_);
}

void SceneCamera::setPose(const Pose& pose)
{
    pose_ = pose;
    derivePose();
    updateViewProjection();
    rebuildViewBox(viewBoxLength_, viewBoxHalfWidth_);
    nearSphere_.setMatrixAndSize(pose_, nearSphereRadius_);
}

CameraMatrices SceneCamera::matrices() const
{
    CameraMatrices m;
    m.view = viewMatrix_;
    m.world = worldMatrix_;
    m.projection = projection_;
    m.viewProjection = viewProjection_;
    const Vector3& z = pose_.rotation.row[2];
    m.direction = {-z.x, -z.y, -z.z};
    return m;
}

void SceneCamera::onModeChanged(bool realign, double time)
{
    // The automatic cameras start afresh; the eye realigns to the character.
    controllers_.onModeChanged();
    Pose heading;
    if (realign)
        if (CameraEye* eye = context_->cameraEye(); eye && context_->mainCharacterHeadingPose(heading)) {
            const EyeController* controller = context_->mainController();
            // Without a controller the eye gets no height and reset() puts it at 0.
            eye->reset(time, heading, controller ? std::optional<float>(controller->eyeHeight()) : std::nullopt);
        }
    // The new mode may take its angle from the other configuration key, so it is looked up again.
    setFov(time, -1.0f);
}

bool SceneCamera::setEffect(const char* name)
{
    std::string lower = name ? name : "";
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t i = 0; i < int32_t(std::size(kEffectNames)); ++i)
        if (lower == kEffectNames[i]) {
            // The index itself is stored, so the order of kEffectNames has to match kEffectCrazy.
            // The picture changes at the next updateProjection().
            effect_ = i;
            return true;
        }
    std::string names;
    for (const char* n : kEffectNames)
        names += std::string(n) + ", ";
    context_->logScriptErrorHeader();
    return Log::error("Can't set effect: invalid name: possible names is [%s]", names.c_str());
}

void SceneCamera::update(const FrameTimeStep& step)
{
    const double time = step.real.time;
    updateActionLayer();
    updateActionPoint();
    takePose(step);
    // The matrices come before the projection step, which multiplies the view in; the visibility
    // walk comes last so that it sees this frame's pose and volumes.
    derivePose();
    updateProjection(time);
    rebuildViewBox(viewBoxLength_, viewBoxHalfWidth_);
    nearSphere_.setMatrixAndSize(pose_, nearSphereRadius_);
    updateVisibility();
}

void SceneCamera::updateActionLayer()
{
    // In a mode without cursor tests the last layer is kept and no "out" event is fired.
    if (!cursorTests())
        return;
    const int32_t layer = context_->actionUnderCursor();
    if (layer == actionLayer_)
        return;
    if (actionLayer_ >= 0) {
        // The state changes before each event, so a handler sees the new value. Moving from layer
        // 2 to 5 fires "out" with -1 stored, then "over" with 5.
        actionLayer_ = -1;
        context_->fireWorldEvent("onActionLayerOut");
    }
    if (layer >= 0) {
        actionLayer_ = layer;
        context_->fireWorldEvent("onActionLayerOver");
    }
}

void SceneCamera::updateActionPoint()
{
    if (actionOver_ != actionCandidate_) {
        if (actionOver_) {
            actionOver_ = 0;
            context_->fireWorldEvent("onActionOut");
        }
        if (actionCandidate_) {
            actionOver_ = actionCandidate_;
            context_->fireWorldEvent("onActionOver");
        }
    }
    // The candidate lasts one frame: unless it is set again before the next update, that update
    // fires "onActionOut".
    actionCandidate_ = 0;
}

void SceneCamera::takePose(const FrameTimeStep& step)
{
    // Starting from the current pose means that a source which writes nothing leaves the camera
    // where it is. The result of poseFromSource() isn't needed for that.
    Pose pose = pose_;
    poseFromSource(effectiveMode(), step, pose);
    pose_ = pose;
}

bool SceneCamera::poseFromSource(int32_t mode, const FrameTimeStep& step, Pose& pose)
{
    const CameraModeRow* row = cameraModeRow(mode);
    if (!row)
        return false;
    const double time = step.real.time;
    bool fromFree = false;
    // Stays true when the eye, smoother or free camera is absent; the pose is then simply
    // unchanged.
    bool given = true;
    switch (row->poseSource) {
    case POSE_FREE: fromFree = true; break;
    case POSE_EYE:
        if (CameraEye* eye = context_->cameraEye())
            eye->computePose(time, pose, context_->mainController());
        break;
    case POSE_FIXED:
        if (CameraPoseSmoother* smoother = context_->poseSmoother())
            smoother->computePose(time, pose);
        break;
    case POSE_SCREEN_SPRITE: given = context_->screenSpritePose(pose); break;
    // When no automatic controller gives a pose, the free camera takes over.
    case POSE_AUTOMATIC: fromFree = !controllers_.update(pose, time); break;
    case POSE_PLAYBACK: given = blender_.update(step, pose); break;
    default: break;
    }
    if (fromFree)
        if (FreeCamera* free = context_->freeCamera())
            free->computePose(time, pose, !context_->commandsPlaying() && context_->cameraMode() == CAMERA_EDITOR);
    return given;
}

// Playback starts from where the stored mode would put the camera now; a stored Player
// mode has no other source than the camera itself.
Pose SceneCamera::storedModePose(double time)
{
    Pose pose = pose_;
    const CameraModeRow* row = cameraModeRow(context_->cameraMode());
    // Going on with a playback source would call blender_.update(), the very playback that this
    // pose is meant to start.
    if (!row || row->poseSource == POSE_PLAYBACK)
        return pose;
    FrameTimeStep step;
    step.real.time = step.game.time = step.world.time = time;
    // This advances the source to the given time as a normal frame would; for the free camera a
    // second call at the same time is a zero step.
    poseFromSource(context_->cameraMode(), step, pose);
    return pose;
}

void SceneCamera::rebuildViewBox(float length, float halfWidth)
{
    Pose box = pose_;
    // Half the length plus a margin, measured along -Z, the view direction. A length of 1.8 and
    // half width of 0.6 put the centre 0.9 + 0.6 + 0.2 = 1.7 units ahead.
    const float d = length / 2.0f + halfWidth + 0.2f;
    box.translation = box.translation - box.rotation.row[2] * d;
    viewBox_.setMatrixAndExtents(box, {halfWidth, halfWidth, length});
}

void SceneCamera::setViewVolume(float length, float halfWidth)
{
    // The sizes given aren't stored, so the next update(), setPose() or updateViewVolume() returns
    // to the members' sizes.
    rebuildViewBox(length, halfWidth);
}

void SceneCamera::updateViewVolume()
{
    rebuildViewBox(viewBoxLength_, viewBoxHalfWidth_);
}

void SceneCamera::endCommandBlend()
{
    blender_.stop();
    visibility_.release();
}

// The frame's walk: the areas around the eye, the portals seen from each, then what every
// registered object shows.
void SceneCamera::updateVisibility()
{
    visibility_.testPortals();
    visibility_.applyObjectVisibility();
}

} // namespace qm
