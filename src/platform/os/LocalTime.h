#pragma once

#include <cstdint>

namespace qm::os {

// The local wall-clock time, as the engine stores it in log records.
struct LocalTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t millisecond = 0;
};

LocalTime localTime();

} // namespace qm::os
