#pragma once

#include "animation/AnimationSequenceItem.h"
#include "resources/manager/ResourceEntry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class DataStream;

// One animation control rule: the sequence it starts and, per state field (stance,
// movement, direction, action, look), the values it accepts as a bit mask.
struct AnimCtrlRule {
    uint32_t flags = 0;
    std::vector<AnimationSequenceItem> items;
    std::array<uint32_t, 5> masks{};

    // 10 per field whose mask accepts only the value, 1 per field that accepts it among
    // others; 0 when a field's value is not accepted.
    int32_t score(const std::array<int32_t, 5>& state) const;
    bool operator==(const AnimCtrlRule&) const = default;
};

// One rules map (".adb"): the rules of the five control channels.
class AnimCtrlRulesData {
public:
    static constexpr size_t kChannels = 5;

    std::string name;
    std::array<std::vector<AnimCtrlRule>, kChannels> channels;

    // The resource step: a new map named after the resource, read from the stream.
    static int32_t readHeader(DataStream& stream, ResourceEntry<AnimCtrlRulesData>& entry);
    // The ".adb" layout; byte count or a negative result. Items must be playable, as
    // compiled ones are.
    int32_t read(DataStream& stream);
    int32_t write(DataStream& stream) const;
    void release();
};

} // namespace qm
