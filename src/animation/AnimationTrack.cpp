/*
 * Stores one bone's keys and turns an animation frame into the bone's local transform. A track
 * holds no key values itself: its channels index runs in a float pool that the caller passes in.
 * Sampling does no bounds check, so the track must first pass valuesInside for that same pool.
 */
#include "animation/AnimationTrack.h"

#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>

namespace qm {
namespace {

// The file keeps translation, rotation, scale; memory keeps translation, scale, rotation.
constexpr std::array<AnimationTrack::Channel, AnimationTrack::CHANNEL_COUNT> kFileOrder = {AnimationTrack::TX,
    AnimationTrack::TY, AnimationTrack::TZ, AnimationTrack::RX, AnimationTrack::RY, AnimationTrack::RZ,
    AnimationTrack::RW, AnimationTrack::SX, AnimationTrack::SY, AnimationTrack::SZ};

// In memory order: ones for the three scales and for rotation w, zeros elsewhere.
constexpr std::array<float, AnimationTrack::CHANNEL_COUNT> kIdentity = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1};

float channelValue(const TrackChannel& c, const std::vector<float>& pool, int32_t frame, float identity)
{
    if (!c.present())
        return identity;
    if (frame < c.firstFrame)
        return pool[size_t(c.firstValue)];
    // With firstFrame 2, firstValue 10 and lastValue 14, frame 4 reads index 12, while frame 9
    // would give 17 and is held at 14. The sum is 64-bit so that large frames cannot overflow it.
    const int64_t index = std::min<int64_t>(int64_t(c.firstValue) + (int64_t(frame) - c.firstFrame), c.lastValue);
    return pool[size_t(index)];
}

} // namespace

void AnimationTrack::read(StreamReader& in)
{
    for (Channel c : kFileOrder) {
        channels[c].firstFrame = in.i32();
        channels[c].firstValue = in.i32();
        channels[c].lastValue = in.i32();
    }
    reserved = in.i32();
    rangeStart = in.i32();
    rangeEnd = in.i32();
    boneName = in.shortLengthString(uint16_t(kRecordNameMax));
    reservedTail = in.u16();
}

void AnimationTrack::write(StreamWriter& out) const
{
    for (Channel c : kFileOrder)
        out.i32(channels[c].firstFrame).i32(channels[c].firstValue).i32(channels[c].lastValue);
    out.i32(reserved).i32(rangeStart).i32(rangeEnd);
    out.shortLengthString(boneName, uint16_t(kRecordNameMax)).u16(reservedTail);
}

bool AnimationTrack::valuesInside(size_t poolSize) const
{
    return std::all_of(channels.begin(), channels.end(), [poolSize](const TrackChannel& c) {
        // A present channel has firstValue >= 0, so lastValue is not negative by the time it is
        // cast to size_t.
        return !c.present() || (c.firstFrame >= 0 && c.firstValue <= c.lastValue && size_t(c.lastValue) < poolSize);
    });
}

BoneTransform AnimationTrack::sample(const std::vector<float>& pool, int32_t frame) const
{
    // Channels count frames from rangeStart. For a range of 10 to 20, frame 5 gives 0, frame 13
    // gives 3 and frame 25 gives 10.
    const int32_t j = frame < rangeStart ? 0 : int32_t(std::min<int64_t>(frame, rangeEnd) - rangeStart);
    std::array<float, CHANNEL_COUNT> v{};
    for (int32_t c = 0; c < CHANNEL_COUNT; ++c)
        v[size_t(c)] = channelValue(channels[size_t(c)], pool, j, kIdentity[size_t(c)]);
    BoneTransform t;
    t.translation = {v[TX], v[TY], v[TZ]};
    t.scale = {v[SX], v[SY], v[SZ]};
    t.rotation = {v[RX], v[RY], v[RZ], v[RW]};
    return t;
}

} // namespace qm
