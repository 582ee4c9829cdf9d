// The shadow registry's save-game state: a state that reads must write back to the same bytes
// apart from the fade times, which a load resets.
#include <cstdint>
#include <cstdlib>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "scene/shadow/SceneShadows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        qm::SceneShadows shadows("fuzz");
        const int32_t read = shadows.readState(in);
        if (read >= 0) {
            qm::MemoryStream out;
            if (shadows.writeState(out) != read)
                std::abort();
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
