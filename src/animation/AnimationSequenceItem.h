#pragma once

#include <cstdint>
#include <string>

namespace qm {

class StreamReader;
class StreamWriter;

// One element of an animation sequence (176 bytes stored, the same in animation files,
// rules, dialog data and save games). Times are seconds.
struct AnimationSequenceItem {
    static constexpr uint64_t kBytes = 176;
    enum Flag : uint32_t {
        START_FRACTION = 1u << 0, // start is a fraction of the animation, else seconds
        COUNT_PLAYS = 1u << 1, // count is a number of plays, else seconds
        REVERSE = 1u << 2,
        LOOPS = 1u << 3, // copied from the animation
    };

    uint32_t flags = 0;
    std::string name; // at most 127 characters
    double length = 0.0; // frame count × 0.04
    double period = 0.0; // blending period
    double start = 0.0;
    double count = 0.0;
    double speed = 0.0;

    void read(StreamReader& in);
    void write(StreamWriter& out) const;
    // The largest magnitude of a time, count or speed an item read from data may hold.
    static constexpr double kMaxValue = 1.0e6;

    // What a compiled item always is: a name, speed and length above 0, finite times.
    bool playable() const;
    // Every time, count and speed within ±kMaxValue: a larger one stalls the blend or the walk.
    bool bounded() const;
    // How long the item plays, in seconds.
    double duration() const { return (flags & COUNT_PLAYS) ? length / speed * count : count; }

    bool operator==(const AnimationSequenceItem&) const = default;
};

} // namespace qm
