// The input manager's part of a save game: read, then written again.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "input/InputManager.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    qm::InputManager input;
    if (input.read(source) < 0)
        return 0;
    qm::MemoryStream saved;
    input.write(saved);
    return 0;
}
