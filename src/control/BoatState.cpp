// The boat's save form: unlike the character's, the names come before the speed slots.
#include "control/BoatAnimator.h"
#include "control/BoatControl.h"
#include "control/BoatDrive.h"
#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"

#include <algorithm>

namespace qm {

// Returns the total number of bytes written by the three parts, or the failing part's own result.
// The field order is the save format, so a change here needs the same change in read().
int32_t BoatControl::write(DataStream& stream) const
{
    StreamWriter head(stream);
    writeQuaternion(head, orientation_);
    head.u32(keys_).u32(directions_).f32(eyeHeight_).u64(reserved8_).u32(reserved4_);
    drive_->write(head);
    if (!head.ok())
        return head.result();
    const int32_t animator = animator_->write(stream);
    if (animator < 0)
        return animator;
    // The animator writes to the stream itself, so the parts before and after it each use their
    // own writer, and the three counts are added at the end.
    StreamWriter tail(stream);
    events_.write(tail);
    for (float s : speeds_)
        tail.f32(s);
    return tail.ok() ? head.result() + animator + tail.result() : tail.result();
}

int32_t BoatControl::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader head(stream);
    const Quaternion orientation = readQuaternion(head);
    const uint32_t keys = head.u32();
    const uint32_t directions = head.u32();
    const float eyeHeight = head.f32();
    const uint64_t reserved8 = head.u64();
    const uint32_t reserved4 = head.u32();
    // A temporary drive takes the loaded values, so a short or broken stream leaves the real one
    // as it was.
    BoatDrive drive(*this);
    drive.read(head);
    if (head.failed())
        return -1;
    const int32_t animator = animator_->read(stream);
    if (animator < 0)
        return animator;
    StreamReader tail(stream);
    ControllerEvents events;
    events.read(tail);
    float speeds[kSpeedSlots];
    for (float& s : speeds)
        s = tail.f32();
    if (tail.failed())
        return -1;
    // The controller's own fields are assigned only from here on, after every part has been read
    // without failure.
    orientation_ = orientation;
    keys_ = keys;
    directions_ = directions;
    eyeHeight_ = eyeHeight;
    reserved8_ = reserved8;
    reserved4_ = reserved4;
    // Copied field by field because BoatDrive holds a reference to its owner and so cannot be
    // assigned.
    drive_->drivePoint = drive.drivePoint;
    drive_->pending = drive.pending;
    drive_->force = drive.force;
    std::copy(std::begin(drive.rotation), std::end(drive.rotation), drive_->rotation);
    drive_->turn = drive.turn;
    events_ = events;
    std::copy(std::begin(speeds), std::end(speeds), speeds_);
    clearMoveFlags();
    // The distance the stream moved, which covers the animator's part too.
    return stream.tell() - start;
}

} // namespace qm
