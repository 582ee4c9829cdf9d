// The character's save form.
#include "control/Character.h"
#include "control/CharacterAnimator.h"
#include "control/MovementEncoder.h"
#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"

#include <algorithm>

namespace qm {

// Three parts in a fixed order: the character's own values, the animator's record, then speeds and
// events. read() must follow the same order. The answer is the sum of the three sizes, or the
// result of the first part that failed.
int32_t Character::write(DataStream& stream) const
{
    StreamWriter head(stream);
    head.u32(keys_).u32(directions_);
    writeQuaternion(head, orientation_);
    head.f32(eyeHeight_);
    encoder_->write(head);
    if (!head.ok())
        return head.result();
    const int32_t animator = animator_->write(stream);
    if (animator < 0)
        return animator;
    StreamWriter tail(stream);
    for (float s : speeds_)
        tail.f32(s);
    events_.write(tail);
    return tail.ok() ? head.result() + animator + tail.result() : tail.result();
}

int32_t Character::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader head(stream);
    const uint32_t keys = head.u32();
    const uint32_t directions = head.u32();
    const Quaternion orientation = readQuaternion(head);
    const float eyeHeight = head.f32();
    // The character's own values are read into locals and this scratch encoder, and reach the
    // members only after the tail has been read without failure.
    MovementEncoder encoder(*this);
    encoder.read(head);
    if (head.failed())
        return -1;
    const int32_t animator = animator_->read(stream);
    if (animator < 0)
        return animator;
    StreamReader tail(stream);
    float speeds[kSpeedSlots];
    for (float& s : speeds)
        s = tail.f32();
    ControllerEvents events;
    events.read(tail);
    if (tail.failed())
        return -1;
    keys_ = keys;
    directions_ = directions;
    orientation_ = orientation;
    eyeHeight_ = eyeHeight;
    // The encoder object stays in place and takes the values field by field, so a field added to
    // its saved form needs a line here too.
    encoder_->pending = encoder.pending;
    encoder_->displacement = encoder.displacement;
    std::copy(std::begin(encoder.rotation), std::end(encoder.rotation), encoder_->rotation);
    encoder_->fallFlag = encoder.fallFlag;
    encoder_->fallSpeed = encoder.fallSpeed;
    encoder_->fall = encoder.fall;
    encoder_->foot = encoder.foot;
    std::copy(std::begin(speeds), std::end(speeds), speeds_);
    events_ = events;
    clearMoveFlags();
    return stream.tell() - start;
}

} // namespace qm
