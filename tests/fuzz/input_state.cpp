// The input manager's part of a save game: what reads writes, reads into another manager and
// writes the same bytes again.
#include "FuzzSupport.h"
#include "input/InputManager.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    qm::InputManager input;
    if (input.read(source) < 0)
        return 0;
    qm::fuzz::requireRoundTrip(
        "input_state", [&](qm::MemoryStream& out) { return input.write(out) >= 0; },
        [](qm::MemoryStream& written, qm::MemoryStream& out) {
            qm::InputManager again;
            return again.read(written) >= 0 && again.write(out) >= 0;
        });
    return 0;
}
