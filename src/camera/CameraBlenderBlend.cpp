// The blender stack's cross-blend of its two front items and the screenshot cross-fade of
// "b" shots.
#include "camera/CameraBlenderStack.h"

#include "camera/CameraContext.h"
#include "camera/CameraShotMath.h"
#include "render/StillFrameOverlay.h"

#include <cstring>

namespace qm {

namespace {

// Weight 0 gives a and weight 1 gives b; 10 and 20 at 0.25 give 12.5.
float mix(float a, float b, float w)
{
    return (1.0f - w) * a + w * b;
}

// The command's value, 0 when it lacks the modifier.
float valueOf(const CameraCommand& command, uint8_t flag, float value)
{
    return command.has(flag) ? value : 0.0f;
}

bool eitherHas(const CameraCommand& a, const CameraCommand& b, uint8_t flag)
{
    return a.has(flag) || b.has(flag);
}

} // namespace

// Blends the poses of both items first and their modifiers after that, with the second item's
// envelope value as the weight throughout. The order of the steps counts, because orbit, twist,
// pan, zoom and aim each work on the pose the earlier ones left. When a centre point cannot be
// resolved the result is false and out keeps its old value.
bool CameraBlenderStack::blendFrontItems(Pose& out)
{
    CameraPlaybackItem& f = items_[0];
    CameraPlaybackItem& s = items_[1];
    const CameraCommand& fc = f.command;
    const CameraCommand& sc = s.command;
    const float w = s.envelope.value;
    Pose w0;
    Pose centre;
    Pose aim;
    Pose target;
    interpolatePoses(w0, f.basePose, s.basePose, w);
    interpolatePoses(centre, f.centrePose, s.centrePose, w);
    interpolatePoses(aim, f.aimPose, s.aimPose, w);
    interpolatePoses(target, f.targetPose, s.targetPose, w);
    Vector3 c = centre.translation;
    CameraContext& context = owner_.cameraContext();
    // The front item goes first and c carries over: the second item's centre is resolved from a
    // pose placed at the front one's result, and an item without a centre leaves c as it is.
    for (CameraPlaybackItem* item : {&f, &s}) {
        if (!item->command.has(CameraCommand::kCentre))
            continue;
        Pose from = w0;
        from.translation = c;
        if (!CameraCommand::resolvePoint(context, item->command.centre, from, c))
            return false;
    }
    // A modifier that only one shot has fades with the weight: a yaw of 40 in the front item and
    // none in the second gives 30 at w = 0.25.
    if (eitherHas(fc, sc, CameraCommand::kRotation))
        orbitPose(w0, c, mix(valueOf(fc, CameraCommand::kRotation, fc.yaw), valueOf(sc, CameraCommand::kRotation, sc.yaw), w),
                  mix(valueOf(fc, CameraCommand::kRotation, fc.pitch), valueOf(sc, CameraCommand::kRotation, sc.pitch), w));
    if (eitherHas(fc, sc, CameraCommand::kTwist))
        turnAxes(w0.rotation, mix(valueOf(fc, CameraCommand::kTwist, fc.twist), valueOf(sc, CameraCommand::kTwist, sc.twist), w),
                 w0.rotation.row[2]);
    if (eitherHas(fc, sc, CameraCommand::kPan)) {
        const float x = mix(valueOf(fc, CameraCommand::kPan, fc.panX), valueOf(sc, CameraCommand::kPan, sc.panX), w);
        const float y = mix(valueOf(fc, CameraCommand::kPan, fc.panY), valueOf(sc, CameraCommand::kPan, sc.panY), w);
        // The pan runs along the pose's own first two axes and the zoom below against the third,
        // so both depend on the orbit and twist made before.
        w0.translation = w0.translation + w0.rotation.row[0] * x + w0.rotation.row[1] * y;
    }
    if (eitherHas(fc, sc, CameraCommand::kZoom)) {
        const float z = mix(valueOf(fc, CameraCommand::kZoom, fc.zoom), valueOf(sc, CameraCommand::kZoom, sc.zoom), w);
        w0.translation = w0.translation - w0.rotation.row[2] * z;
    }
    // Only the second item's aim flag counts. The aim comes last because the moves above have
    // changed the place it looks from.
    if (s.aim)
        aimPoseAt(w0, aim.translation);
    out = poseOf(rotationOf(w0), w0.translation);
    return true;
}

// A still frame of the last picture over the cut, fading out over the shot's blend time. A
// name already in use leaves the fade without a still frame.
void CameraBlenderStack::startScreenshotFade(CameraPlaybackItem& item)
{
    if (!item.command.cut)
        return;
    CameraScreenshotFade& fade = item.fade;
    fade.envelope = BlenderHeader{};
    // A coefficient of 0 is replaced by 1.
    fade.envelope.coefficient = item.command.coefficient == 0.0f ? 1.0f : item.command.coefficient;
    fade.envelope.beginFadeIn(0.0, 0.0);
    fade.envelope.beginFadeOut(0.0, double(item.command.blend));
    fade.envelope.run();
    // An empty name means that this item has no still frame of its own. It is filled only once the
    // frame has been created and placed, so removeScreenshot leaves alone a frame that was there
    // before.
    std::memset(fade.name, 0, sizeof(fade.name));
    StillFrameOverlay* overlay = owner_.cameraContext().overlay();
    if (!overlay || overlay->findItem(kStillFrameName).slot != 0)
        return;
    const OverlayItemHandle frame = overlay->createItem(kStillFrameName);
    if (frame.slot == 0)
        return;
    OverlayItemPlacement placement;
    placement.x = 0.0f;
    placement.y = 0.0f;
    placement.width = 1024.0f;
    placement.height = 768.0f;
    placement.texture = kScreenShotTexture;
    overlay->placeItem(frame, placement);
    // The copy stops one short of the array's size, so the last zero from the memset always ends
    // the string.
    std::strncpy(fade.name, kStillFrameName, sizeof(fade.name) - 1);
}

bool CameraBlenderStack::updateScreenshotFade(CameraPlaybackItem& item, double frameTime)
{
    CameraScreenshotFade& fade = item.fade;
    if (!fade.envelope.active)
        return true;
    fade.envelope.update(frameTime);
    if (!fade.envelope.active) {
        removeScreenshot(item);
        return true;
    }
    StillFrameOverlay* overlay = owner_.cameraContext().overlay();
    if (!item.command.cut || !fade.name[0] || !overlay)
        return true;
    const OverlayItemHandle frame = overlay->findItem(fade.name);
    OverlayItemPlacement placement;
    // The present placement is read first, so that writing it back changes only the colour and
    // keeps position, size and texture.
    if (!overlay->itemPlacement(frame, placement))
        return true;
    const float v = fade.envelope.value;
    // At a value of 0.5 the first three parts are 0.25 and the fourth is 0.5.
    placement.color[0] = placement.color[1] = placement.color[2] = 0.5f * v;
    placement.color[3] = v;
    overlay->placeItem(frame, placement);
    return true;
}

// May be called again for the same item: the cleared name makes a second call end at the name
// test. The name is cleared even when there is no overlay.
void CameraBlenderStack::removeScreenshot(CameraPlaybackItem& item)
{
    CameraScreenshotFade& fade = item.fade;
    fade.envelope.stop();
    if (!fade.name[0])
        return;
    if (StillFrameOverlay* overlay = owner_.cameraContext().overlay())
        overlay->removeItem(overlay->findItem(fade.name));
    std::memset(fade.name, 0, sizeof(fade.name));
}

} // namespace qm
