#pragma once

#include "camera/CameraOwner.h"
#include "camera/CameraPlaybackItem.h"
#include "core/math/Pose.h"

#include <cstdint>
#include <vector>

namespace qm {

class CameraCommandList;
class DataStream;
struct FrameTimeStep;

// Plays a compiled camera command list on a scene camera: one item per command on a
// common timeline, each fading in while the one before fades out; the two front items'
// poses are blended every frame. While it plays the camera mode lookups use Player.
// Main thread only.
class CameraBlenderStack {
public:
    static constexpr const char* kStillFrameName = "camera_blend";
    static constexpr const char* kScreenShotTexture = "procScreenShot";

    explicit CameraBlenderStack(CameraOwner& owner);

    // False when adding an item fails.
    bool play(const CameraCommandList& list, double time);
    // Frees the items; the previous camera mode takes the camera again.
    void stop();
    // The camera's pose for this frame; false on an empty stack or a failed item.
    bool update(const FrameTimeStep& step, Pose& outPose);

    // Bytes transferred, or the first negative result.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    bool playing() const { return !items_.empty(); }
    const std::vector<CameraPlaybackItem>& items() const { return items_; }
    const Pose& startPose() const { return startPose_; }
    const Pose& currentPose() const { return currentPose_; }

private:
    bool addItem(const CameraCommand& command, const CameraCommand* next);
    void holdStartPose();
    bool stepItem(CameraPlaybackItem& item, double frameTime);
    void stopItem(CameraPlaybackItem& item);
    bool blendFrontItems(Pose& out);
    void putPlayerCameras(CameraPlaybackItem& item);
    void startScreenshotFade(CameraPlaybackItem& item);
    bool updateScreenshotFade(CameraPlaybackItem& item, double frameTime);
    void removeScreenshot(CameraPlaybackItem& item);

    CameraOwner& owner_;
    Pose startPose_{};
    Pose currentPose_{};
    std::vector<CameraPlaybackItem> items_;
    double time_ = 0.0;
};

} // namespace qm
