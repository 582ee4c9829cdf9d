/*
 * Formats the system's local time as zero-padded fields, largest unit first, so the texts sort by
 * date and time.
 */
#include "core/time/LocalDateTime.h"

#include "core/log/Log.h"
#include "platform/os/LocalTime.h"

namespace qm {

void formatLocalDateTime(size_t size, char* buffer)
{
    const os::LocalTime t = os::localTime();
    formatString(buffer, size, "%04i-%02i-%02i %02i-%02i-%02i", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

} // namespace qm
