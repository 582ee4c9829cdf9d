#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::savedump {

// One range of bytes of the engine state.
struct Range {
    int32_t offset = 0;
    int32_t size = 0;
};

// A part of the engine state, in the order the engine writes them, with the time fields
// inside it (clocks, smoother start and stage times) that a compare leaves out.
struct StatePart {
    std::string name;
    Range range;
    std::vector<Range> times;
};

// Splits an inflated engine state into its parts: flags, session, quest, host, input, time,
// variables, physics, objects (the rest). False, with the part that did not read, when the
// state does not hold them.
bool splitState(const std::vector<uint8_t>& state, std::vector<StatePart>& parts, std::string& fault);

} // namespace qm::savedump
