/*
 * Splits a single reading of the system clock into local calendar fields, so the milliseconds
 * belong to the same second as the rest.
 */
#include "platform/os/LocalTime.h"

#include <ctime>

namespace qm::os {

LocalTime localTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    ::localtime_r(&now.tv_sec, &parts);
    LocalTime t;
    // tm counts years from 1900 and months from 0.
    t.year = uint16_t(parts.tm_year + 1900);
    t.month = uint16_t(parts.tm_mon + 1);
    t.dayOfWeek = uint16_t(parts.tm_wday);
    t.day = uint16_t(parts.tm_mday);
    t.hour = uint16_t(parts.tm_hour);
    t.minute = uint16_t(parts.tm_min);
    t.second = uint16_t(parts.tm_sec);
    t.millisecond = uint16_t(now.tv_nsec / 1000000);
    return t;
}

} // namespace qm::os
