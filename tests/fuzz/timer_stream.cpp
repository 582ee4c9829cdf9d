// Saved timers: restored without a script host, run through a few frames and saved again.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "script/TimerCore.h"
#include "script/TimerItem.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    qm::TimerCore timers(nullptr);
    if (timers.read(source) < 0)
        return 0;
    for (const double step : {0.0, 0.016, 0.25, 5.0})
        timers.update(step, step);
    qm::MemoryStream saved;
    timers.write(saved);
    if (timers.count() > 0)
        timers.removeAt(0);
    timers.deleteAll();
    return 0;
}
