// "field value" text lines: the bytes read line by line as a file of such fields until the
// stop field or the end, with and without empty lines allowed.
#include "FuzzSupport.h"
#include "core/file/ValidData.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    for (const bool allowEmpty : {true, false}) {
        qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
        char value[128];
        for (int line = 0; line < 256; ++line) {
            std::int32_t bytes = 0;
            const std::int32_t result =
                qm::readValidData(source, "pos", "end", &bytes, value, sizeof value, "fuzz.txt", allowEmpty);
            if (result != qm::VALID_DATA_OK && result != qm::VALID_DATA_WRONG_FIELD)
                break;
        }
    }
    return 0;
}
