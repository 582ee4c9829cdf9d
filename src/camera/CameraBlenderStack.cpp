/*
 * Plays a list of camera shots as a queue of items, each with an envelope that times its fade-in
 * and fade-out. play builds the queue; update steps the items by the real frame time, drops dead
 * ones from the front and works out one pose. That pose blends the two front shots while the
 * second one's envelope is active, and otherwise the start pose with the front shot. If a blend
 * fails, the last pose stays. Once the queue is empty, stop tells the camera context that no
 * commands play.
 */
#include "camera/CameraBlenderStack.h"

#include "camera/CameraCommandList.h"
#include "camera/CameraContext.h"
#include "camera/CameraEye.h"
#include "camera/CameraPoseSmoother.h"
#include "camera/CameraShotMath.h"
#include "camera/FreeCamera.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"

#include <algorithm>
#include <optional>

namespace qm {

namespace {

constexpr size_t kReservedItems = 16;

float coefficientOf(const CameraCommand& command)
{
    return command.coefficient == 0.0f ? 1.0f : command.coefficient;
}

} // namespace

CameraBlenderStack::CameraBlenderStack(CameraOwner& owner) : owner_(owner)
{
    items_.reserve(kReservedItems);
}

bool CameraBlenderStack::play(const CameraCommandList& list, double time)
{
    time_ = time;
    const bool wasPlaying = !items_.empty();
    // A playback that interrupts another starts from where the camera is now, a fresh one from the
    // stored mode's pose.
    startPose_ = wasPlaying ? owner_.cameraPose() : owner_.storedModePose(time);
    currentPose_ = startPose_;
    if (wasPlaying)
        holdStartPose();
    const std::vector<CameraCommand>& commands = list.commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        // The old items go only when there is a first command. With an empty list the loop does
        // not run, and the shot held above stays in the queue.
        if (i == 0) {
            for (CameraPlaybackItem& item : items_)
                removeScreenshot(item);
            items_.clear();
        }
        const CameraCommand* next = i + 1 < commands.size() ? &commands[i + 1] : nullptr;
        // A failure part-way ends the whole playback, including the shots already added.
        if (!addItem(commands[i], next)) {
            stop();
            return false;
        }
    }
    // An empty list with nothing playing starts nothing: the mode would stay Player forever.
    if (items_.empty())
        return true;
    owner_.cameraContext().setCommandsPlaying(true);
    return true;
}

// The item already playing becomes a still shot of where the camera is now.
void CameraBlenderStack::holdStartPose()
{
    // The still frames of the later items are removed before the resize, which throws away the
    // names needed to find them. The queue must hold at least one item here.
    for (size_t i = 1; i < items_.size(); ++i)
        removeScreenshot(items_[i]);
    items_.resize(1);
    CameraPlaybackItem& item = items_.front();
    // Without this flag a visible item is not evaluated again, so the position and rotation set
    // below stay.
    item.command.flags &= uint8_t(~CameraCommand::kFollow);
    item.rotation = rotationOf(startPose_);
    item.position = startPose_.translation;
    BlenderHeader& e = item.envelope;
    e.low = 0.0f;
    e.high = 1.0f;
    e.beginFadeIn(0.0, 0.0);
    e.active = true;
    e.elapsed = 0.0;
    e.value = 1.0f;
    item.alive = 1;
}

bool CameraBlenderStack::addItem(const CameraCommand& command, const CameraCommand* next)
{
    double at = 0.0;
    if (!items_.empty()) {
        const BlenderHeader& last = items_.back().envelope;
        // The new shot starts when the last one begins to fade out. If the first shot has blend 1
        // and hold 3, its end is at 4; a second with blend 2 and hold 5 then starts at 4, is full
        // at 6 and has its end at 11.
        at = std::max(0.0, last.end - last.elapsed);
    }
    CameraPlaybackItem item;
    item.command = command;
    // Until its first evaluation succeeds the item shows where the playback started.
    item.rotation = rotationOf(startPose_);
    item.position = startPose_.translation;
    BlenderHeader& e = item.envelope;
    e.low = 0.0f;
    e.high = 1.0f;
    e.coefficient = coefficientOf(command);
    const double fadeIn = command.cut ? 0.0 : double(command.blend);
    if (!e.beginFadeIn(at, fadeIn))
        return false;
    // Set anew between the two calls: the fade-out takes the next shot's coefficient and blend
    // time, to match that shot's fade-in over the same seconds.
    e.coefficient = next ? coefficientOf(*next) : coefficientOf(command);
    // The last shot, or one followed by a cut, has a fade-out of length 0.
    const double fadeOut = next && !next->cut ? double(next->blend) : 0.0;
    if (!e.beginFadeOut(at + fadeIn + double(command.hold), fadeOut))
        return false;
    e.elapsed = 0.0;
    e.value = 0.0f;
    e.active = true;
    item.alive = 1;
    items_.push_back(item);
    return true;
}

void CameraBlenderStack::stop()
{
    for (CameraPlaybackItem& item : items_)
        removeScreenshot(item);
    items_.clear();
    owner_.cameraContext().setCommandsPlaying(false);
}

bool CameraBlenderStack::update(const FrameTimeStep& step, Pose& outPose)
{
    if (items_.empty())
        return Log::error("INVALID CAMERA BLENDER STATE: STACK IS EMPTY AT UPDATE START");
    time_ = step.real.time;
    bool ok = true;
    // Each item is stepped even after an earlier one failed, because the call stands left of the
    // &&.
    for (CameraPlaybackItem& item : items_)
        ok = stepItem(item, step.real.step) && ok;
    // Only the dead items before the first living one go. If none lives, the search gives the end
    // and the queue becomes empty.
    const auto firstAlive =
        std::find_if(items_.begin(), items_.end(), [](const CameraPlaybackItem& item) { return item.alive != 0; });
    items_.erase(items_.begin(), firstAlive);
    if (!items_.empty()) {
        Pose pose;
        if (items_.size() >= 2 && items_[1].envelope.active) {
            if (blendFrontItems(pose))
                currentPose_ = pose;
            else
                ok = false;
        } else {
            const CameraPlaybackItem& front = items_.front();
            const float v = front.envelope.value;
            Quaternion rotation;
            slerpQuaternion(rotationOf(startPose_), rotation, front.rotation, v);
            // A value of 0 shows the start pose and 1 the shot itself; at 0.25 the camera is a
            // quarter of the way.
            currentPose_ = poseOf(rotation, startPose_.translation * (1.0f - v) + front.position * v);
        }
    }
    outPose = currentPose_;
    // The playback is over: the previous camera mode takes the camera again.
    if (items_.empty())
        stop();
    return ok;
}

bool CameraBlenderStack::stepItem(CameraPlaybackItem& item, double frameTime)
{
    BlenderHeader& e = item.envelope;
    if (!e.active) {
        if (item.alive)
            return Log::error("Camera [%s] must be stopped when stack blender disabled", item.command.name);
        return true;
    }
    // The fade is stepped before a new one can start below, so a new fade is first stepped on the
    // next frame.
    bool ok = updateScreenshotFade(item, frameTime);
    const bool wasHidden = e.value == 0.0f;
    e.update(frameTime);
    if (!e.active) {
        stopItem(item);
        return ok;
    }
    if (e.value == 0.0f)
        return ok;
    item.alive = 1;
    CameraContext& context = owner_.cameraContext();
    // The value has just left 0, so the shot shows for the first time: its still frame starts and
    // its pose is worked out once. Later steps work it out again only for shots that follow.
    if (wasHidden) {
        startScreenshotFade(item);
        if (!CameraCommand::evaluate(context, item, startPose_))
            return false;
        if (item.command.has(CameraCommand::kPlayerCameras))
            putPlayerCameras(item);
    } else if (item.command.has(CameraCommand::kFollow)) {
        ok = CameraCommand::evaluate(context, item, startPose_) && ok;
    }
    return ok;
}

void CameraBlenderStack::stopItem(CameraPlaybackItem& item)
{
    if (!item.alive)
        Log::error("Camera item [%s] already stopped. Can't stop twice", item.command.name);
    item.alive = 0;
    item.envelope.value = 0.0f;
    item.envelope.active = false;
    removeScreenshot(item);
}

// The shot becomes where gameplay cameras continue from when the playback ends.
void CameraBlenderStack::putPlayerCameras(CameraPlaybackItem& item)
{
    const Pose pose = poseOf(item.rotation, item.position);
    // The start pose moves along, so later blends and evaluations of this playback take this shot
    // as their origin.
    startPose_ = pose;
    CameraContext& context = owner_.cameraContext();
    if (FreeCamera* free = context.freeCamera())
        free->setTargetPose(pose);
    if (CameraEye* eye = context.cameraEye()) {
        const EyeController* controller = context.mainController();
        // Without a main controller the eye is reset with no height given.
        const std::optional<float> height =
            controller ? std::optional<float>(controller->eyeHeight()) : std::nullopt;
        eye->resetHeight(time_, height);
        eye->reset(time_, pose, height);
    }
    if (CameraPoseSmoother* smoother = context.poseSmoother())
        smoother->setPose(time_, pose);
}

} // namespace qm
