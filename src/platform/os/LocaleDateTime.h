#pragma once

#include <cstdint>
#include <string>

namespace qm::os {

// The local date ("%A %-d %B %Y": weekday, day, month, year) and time (the locale's time
// format without seconds) of a Windows file time (100 ns ticks since 1601, UTC), in the
// user's LC_TIME locale, as UTF-8. False when the time cannot be converted or formatted.
bool localeDateAndTime(uint64_t fileTime, std::string& date, std::string& time);

} // namespace qm::os
