// The clocks' save form: restored, stepped a few frames and saved again.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"

#include <cstdint>

// Restores a set of clocks from the input and runs it on from there, so that update(),
// speedFactor() and now() work on values the bytes chose. Refused input ends the run before any
// step.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    qm::TimeManager clocks;
    if (clocks.readState(source) < 0)
        return 0;
    for (int frame = 0; frame < 3; ++frame) {
        clocks.update();
        clocks.speedFactor();
        clocks.game().now(1.0);
        clocks.fixed().now(1.0);
    }
    qm::MemoryStream saved;
    clocks.writeState(saved);
    return 0;
}
