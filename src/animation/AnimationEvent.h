#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class StreamReader;
class StreamWriter;

// A frame-triggered event of an animation (136 bytes stored): "code=argument", run when
// play passes the enter frame and again when it passes the leave frame.
struct AnimationEvent {
    static constexpr uint64_t kBytes = 136;

    std::string text; // at most 127 characters
    int32_t enter = 0;
    int32_t leave = 0;

    void read(StreamReader& in);
    void write(StreamWriter& out) const;

    bool operator==(const AnimationEvent&) const = default;
};

// Appends the events of an ".events" text: lines "ENTER..LEAVE TEXT" ended by a line feed;
// other lines are ignored.
void parseAnimationEvents(std::string_view text, std::vector<AnimationEvent>& events);

} // namespace qm
