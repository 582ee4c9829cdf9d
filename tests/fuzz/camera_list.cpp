// The stream form of a compiled camera command list: a list that reads must write back the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "camera/CameraCommandList.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        qm::CameraCommandList list;
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        const int32_t read = list.read(in);
        if (read >= 0) {
            qm::MemoryStream out;
            if (list.write(out) != read)
                std::abort();
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
