#pragma once

#include "core/math/BoneTransform.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class StreamReader;
class StreamWriter;

// One component of a bone's keys: values for the track-relative frames firstFrame ..
// firstFrame + (lastValue - firstValue), constant outside that run. A negative first
// value marks the channel absent.
struct TrackChannel {
    static constexpr uint64_t kBytes = 12;

    int32_t firstFrame = 0;
    int32_t firstValue = -1;
    int32_t lastValue = -1;

    bool present() const { return firstValue >= 0; }
    bool operator==(const TrackChannel&) const = default;
};

// One bone's keys over the frames rangeStart .. rangeEnd of the animation.
struct AnimationTrack {
    enum Channel : int32_t { TX, TY, TZ, SX, SY, SZ, RX, RY, RZ, RW, CHANNEL_COUNT };
    // Channels, the reserved words and range, the name length and the closing reserved word.
    static constexpr uint64_t kMinBytes = CHANNEL_COUNT * TrackChannel::kBytes + 12 + 2 + 2;

    std::array<TrackChannel, CHANNEL_COUNT> channels;
    int32_t reserved = 0;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    std::string boneName;
    uint16_t reservedTail = 0;

    // A name over 127 characters fails the reader.
    void read(StreamReader& in);
    void write(StreamWriter& out) const;
    // Every present channel indexes inside a pool of poolSize values, from a frame >= 0.
    bool valuesInside(size_t poolSize) const;
    // The bone's local transform at an animation frame; absent channels give the identity.
    BoneTransform sample(const std::vector<float>& pool, int32_t frame) const;

    bool operator==(const AnimationTrack&) const = default;
};

} // namespace qm
