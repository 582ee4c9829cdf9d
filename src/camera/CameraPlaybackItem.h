#pragma once

#include "camera/CameraCommand.h"
#include "core/fade/BlenderHeader.h"
#include "core/math/Quaternion.h"

#include <cstdint>

namespace qm {

// The screenshot cross-fade of a "b" shot: its envelope and the still frame it drives.
struct CameraScreenshotFade {
    static constexpr int32_t kNameSize = 128;
    // The envelope as held in memory (with its padding) and the name.
    static constexpr int32_t kStreamSize = 96 + kNameSize;

    BlenderHeader envelope;
    char name[kNameSize] = {};
};

// One command on the blender stack's timeline, with its evaluation poses.
struct CameraPlaybackItem {
    uint8_t alive = 0;
    CameraScreenshotFade fade;
    uint32_t reserved = 0;
    CameraCommand command;
    BlenderHeader envelope;
    Quaternion rotation;
    Vector3 position;
    uint8_t aim = 0;
    Pose targetPose{};
    Pose basePose{};
    Pose centrePose{};
    Pose aimPose{};
};

} // namespace qm
