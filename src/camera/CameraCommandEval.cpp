// Camera commands into poses: links to objects, bones and waypoints, then the shot's
// base camera with its modifiers.
#include "camera/CameraCommand.h"

#include "camera/CameraContext.h"
#include "camera/CameraPlaybackItem.h"
#include "camera/CameraShotMath.h"
#include "core/log/Log.h"
#include "core/math/Random.h"
#include "objects/GameObject.h"
#include "scene/waypoint/KzPose.h"

#include <cstring>

namespace qm {

namespace {

bool named(const char* name, const char* word)
{
    return std::strcmp(name, word) == 0;
}

Vector3 raised(const Vector3& point, float height)
{
    return {point.x, point.y + height, point.z};
}

// A bone's matrix with its axes turned for a camera: Y = -(bone Z), Z = bone Y.
Pose cameraPoseOfBone(const Pose& bone)
{
    // Rows are taken from the bone and not from the copy, because row 1 of the copy is already
    // overwritten when row 2 needs it. Row 0 stays, and the one sign change keeps the handedness
    // of the axes.
    Pose pose = bone;
    pose.rotation.row[1] = -bone.rotation.row[2];
    pose.rotation.row[2] = bone.rotation.row[1];
    return pose;
}

bool baseOfCamera(CameraContext& context, const char* name, Pose& base)
{
    const KzPose* waypoint = context.findWaypoint(name);
    if (!waypoint || waypoint->getType() != KzPose::TYPE_CAMERA)
        return Log::error("Can't find camera with name [%s]", name);
    // Camera waypoints keep their view direction in +Z.
    base = waypoint->pose;
    normalizeAxes(base.rotation);
    // The rest of the shot code looks along minus row 2, as the zoom and the free centre point do,
    // so the stored direction is negated.
    base.rotation.row[2] = -base.rotation.row[2];
    return true;
}

// Turns the pose about its own axes in the order X, Y, Z, each turn starting from the axes the one
// before left. evaluate() rebuilds the pose from its base on each call, so shakes do not add up
// over frames.
void shakePose(Pose& pose, const CameraCommand& command)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!(command.shakeAxes & (1u << axis)))
            continue;
        // Maps the random number to a signed share of the amplitude: 0.75 gives half of it, 0.25
        // gives minus half.
        const float angle = float(2.0 * randomUnit() - 1.0) * command.shake[axis].amplitude;
        turnAxes(pose.rotation, angle, pose.rotation.row[axis]);
    }
}

} // namespace

bool CameraCommand::resolveLink(CameraContext& context, CameraLink& link, bool isTarget, Pose& pose,
                                Vector3& point)
{
    if (!link.object[0])
        return Log::error("Expected object name for camera target");
    // Objects are looked up before waypoints, so an object hides a waypoint of the same name.
    if (GameObject* object = context.findLinkObject(link.object)) {
        if (!link.bone[0]) {
            object->worldMatrix(pose);
            point = raised(pose.translation, link.value);
            return true;
        }
        Pose bone;
        const int32_t index = object->boneIndex(link.bone);
        if (index < 0 || !object->boneWorldMatrix(index, bone)) {
            Log::error("Camera target: Can't find bone [%s] in model [%s]", link.bone, link.object);
            Log::error("Remove bone link from this camera target");
            // The bone is cleared in the item's own command, so this call fails but the next one
            // falls back to the object itself. A target also loses its height and then aims at the
            // object's origin.
            std::memset(link.bone, 0, sizeof(link.bone));
            if (isTarget)
                link.value = 0.0f;
            return false;
        }
        pose = cameraPoseOfBone(bone);
        // With a bone the link's value is not added; it is a height for objects and waypoints
        // only.
        point = pose.translation;
        return true;
    }
    const KzPose* waypoint = context.findWaypoint(link.object);
    if (!waypoint)
        return Log::error("Can't find waypoint position object with name [%s]", link.object);
    // A waypoint of any type will do here, unlike the base camera, and a bone name in the link is
    // ignored.
    pose = waypoint->pose;
    point = raised(pose.translation, link.value);
    return true;
}

bool CameraCommand::resolveTarget(CameraContext& context, CameraPlaybackItem& item, Pose& outPose)
{
    Vector3 point;
    if (!resolveLink(context, item.command.target, true, outPose, point))
        return false;
    // The aim point may be raised above the target, while outPose keeps the target's own position
    // for a "link" shot.
    item.aimPose = outPose;
    item.aimPose.translation = point;
    return true;
}

bool CameraCommand::resolvePoint(CameraContext& context, CameraLink& link, const Pose& pose, Vector3& outPoint)
{
    if (!link.object[0]) {
        // Forward is minus Z, so a positive value lies in front of the camera: 2.0 gives a point
        // two units ahead.
        outPoint = pose.translation - pose.rotation.row[2] * link.value;
        return true;
    }
    Pose linked;
    return resolveLink(context, link, false, linked, outPoint);
}

bool CameraCommand::evaluate(CameraContext& context, CameraPlaybackItem& item, const Pose& startPose)
{
    CameraCommand& c = item.command;
    const bool link = named(c.name, "link");
    item.aim = c.has(kTarget) ? 1 : 0;
    // "link" needs a target; without one the item keeps its previous pose.
    if (link && !c.has(kTarget))
        return Log::error("Expected object name for camera target");
    // The target is resolved into a copy, so a failure leaves the item's last target pose as it
    // was. Rotation and position are written only at the very end, so any failed step keeps those
    // of the previous evaluation.
    Pose target = item.targetPose;
    if (c.has(kTarget) && !resolveTarget(context, item, target))
        return false;
    item.targetPose = target;

    Pose base;
    if (link) {
        base = target;
        normalizeAxes(base.rotation);
        // A linked camera takes over the target's orientation; aiming at the target as well would
        // override it.
        item.aim = 0;
    } else if (named(c.name, "current")) {
        base = startPose;
    } else if (!baseOfCamera(context, c.name, base)) {
        return false;
    }
    item.basePose = base;
    // Without a centre link the orbit turns about the camera's own base position.
    item.centrePose = base;
    if (!c.has(kTarget))
        item.aimPose = base;

    // The modifiers work in a fixed order, each on the result of the one before: panning, for
    // example, follows the axes already orbited and twisted.
    Pose w = base;
    if (c.has(kCentre) && !resolvePoint(context, c.centre, w, item.centrePose.translation))
        return false;
    if (c.has(kRotation))
        orbitPose(w, item.centrePose.translation, c.yaw, c.pitch);
    if (c.has(kTwist))
        turnAxes(w.rotation, c.twist, w.rotation.row[2]);
    if (c.has(kPan))
        w.translation = w.translation + w.rotation.row[0] * c.panX + w.rotation.row[1] * c.panY;
    // Zoom moves the camera along its view axis; no lens value changes.
    if (c.has(kZoom))
        w.translation = w.translation - w.rotation.row[2] * c.zoom;
    // Aiming comes after every move so that it uses the final position, and before the shake,
    // which it would otherwise cancel.
    if (item.aim)
        aimPoseAt(w, item.aimPose.translation);
    shakePose(w, c);
    item.rotation = rotationOf(w);
    item.position = w.translation;
    return true;
}

} // namespace qm
