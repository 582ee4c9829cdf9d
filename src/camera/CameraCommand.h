#pragma once

#include "core/math/Pose.h"

#include <cstdint>

namespace qm {

class StreamReader;
class StreamWriter;
struct CameraPlaybackItem;
class CameraContext;

// A link of a shot to an object (or its bone) or a waypoint: the target and the orbit
// centre. An empty centre object means a point `value` in front of the camera.
struct CameraLink {
    static constexpr int32_t kNameSize = 128;
    char object[kNameSize] = {};
    char bone[kNameSize] = {};
    float value = 0.0f;
};

// One compiled shot: a base camera with timing and modifiers. 720 bytes in streams.
struct CameraCommand {
    static constexpr int32_t kRecordSize = 720;
    static constexpr int32_t kNameSize = 128;

    enum Flags : uint8_t {
        kPlayerCameras = 1, // "!": the player's cameras take the shot
        kFollow = 2,        // re-evaluated every frame; "." clears it
        kTarget = 4,
        kCentre = 8,
        kRotation = 16,
        kTwist = 32,
        kZoom = 64,
        kPan = 128,
    };
    enum ShakeAxis : uint32_t { kShakeX = 1, kShakeY = 2, kShakeZ = 4 };

    struct Shake {
        float amplitude = 0.0f; // radians
        float second = 0.0f;
    };

    uint8_t flags = 0;
    uint8_t timed = 0; // timing written before "["
    char name[kNameSize] = {};
    float hold = 0.0f;
    uint32_t shakeAxes = 0;
    Shake shake[3];
    float blend = 0.0f;
    float coefficient = 1.0f;
    uint32_t cut = 0; // "b": a cut hidden under a screenshot cross-fade
    CameraLink target;
    CameraLink centre;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float twist = 0.0f;
    float zoom = 0.0f;
    float panX = 0.0f;
    float panY = 0.0f;

    bool has(uint8_t flag) const { return (flags & flag) != 0; }

    // Field by field; names come back with a zero at their last byte.
    void write(StreamWriter& out) const;
    void read(StreamReader& in);

    // The link's pose and point: a bone of an object, an object, or a waypoint. A missing
    // bone is reported and cleared from the link.
    static bool resolveLink(CameraContext& context, CameraLink& link, bool isTarget, Pose& pose, Vector3& point);
    // The target of the item's command into its target pose.
    static bool resolveTarget(CameraContext& context, CameraPlaybackItem& item, Pose& outPose);
    // A centre link into a point; an empty name measures along the pose's Z axis.
    static bool resolvePoint(CameraContext& context, CameraLink& link, const Pose& pose, Vector3& outPoint);
    // The item's command into the item's rotation and position for this frame.
    static bool evaluate(CameraContext& context, CameraPlaybackItem& item, const Pose& startPose);
};

} // namespace qm
