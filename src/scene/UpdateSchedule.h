#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// Spreads work over sub-steps: object i of a list gets the bits when i mod period == phase.
struct UpdateSchedule {
    int32_t phase = 0;
    int32_t period = 1;
    int32_t bits = 0;
};

using UpdateScheduleList = std::vector<UpdateSchedule>;

// The OR of the bits the entries give object `index`; with updateAll every entry's bits.
inline uint32_t scheduleBits(const UpdateScheduleList& schedules, size_t index, bool updateAll)
{
    uint32_t bits = 0;
    for (const UpdateSchedule& entry : schedules)
        if (updateAll || (entry.period > 0 && int32_t(index % size_t(entry.period)) == entry.phase))
            bits |= uint32_t(entry.bits);
    return bits;
}

// Each entry moves one phase on, wrapping at its period.
inline void advanceSchedules(UpdateScheduleList& schedules)
{
    for (UpdateSchedule& entry : schedules)
        if (++entry.phase >= entry.period)
            entry.phase = 0;
}

} // namespace qm
