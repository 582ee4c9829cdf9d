// The session block of a save: any bytes read into a session; a block that reads must write
// the same bytes again.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "game/SaveGame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        qm::SaveGame session;
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        const int32_t read = session.readState(in);
        if (read >= 0) {
            qm::MemoryStream out;
            if (session.writeState(out) != read || std::memcmp(out.data(), data, size_t(read)) != 0)
                std::abort();
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
